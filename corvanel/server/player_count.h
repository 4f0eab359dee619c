#pragma once
// The player count box read as a number for its range test.

#include <QString>

#include <optional>

namespace corvanel {

// The player count's text as a signed 16-bit number: blanks around it allowed, an optional sign,
// a decimal fraction written with the decimal separator of the user's locale (QLocale())
// taken to the nearest whole number, a half to the even neighbour. Nothing when the text is
// no number or the rounded number lies outside the signed 16-bit range.
std::optional<qint16> readPlayerCount(const QString& text);

}  // namespace corvanel
