#pragma once
// The tests of the server settings form that OK runs before anything is written. Each gives
// the warning text of the first failure, or nothing when the form passes.

#include <QString>

#include <optional>

#include "command_variant.h"

namespace Ui {
class Form1;
}

namespace corvanel {

// Tests 1 to 11: a mode chosen and the required boxes not empty (blanks count as content).
// The menu variant does not test the web address and the rcon password.
std::optional<QString> emptyFieldRefusal(const Ui::Form1& ui, const QString& modeName,
                                         CommandVariant variant);

// Tests 12 and 13: the player count from 32 to 100.
std::optional<QString> playerRangeRefusal(qint16 players);

// Every text written into `server.cfg` must arrive as typed, on one line: a CR, LF or NUL in
// the mode name or a box, or a character windows-1251 lacks, is refused with a warning that
// names the box. Only what the variant writes (and so stores) is tested.
std::optional<QString> writtenTextRefusal(const Ui::Form1& ui, const QString& modeName,
                                          CommandVariant variant);

// A player count that is no number, or lies beyond what the range test can read.
QString playerCountNotNumberMessage();

}  // namespace corvanel
