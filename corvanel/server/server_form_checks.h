#pragma once
// The checks OK runs on the form before anything is written. Each gives the warning text of
// the first failure, or nothing when the form passes.

#include <QString>

#include <optional>

#include "command_variant.h"

namespace corvanel {

class MainForm;

// A mode chosen, then every required field filled (blanks count as content), in the order of
// the fields. The menu's shorter form does not require the web address and the rcon password.
std::optional<QString> emptyFieldRefusal(const MainForm& form, const QString& modeName,
                                         CommandVariant variant);

// The player count from 32 to 100.
std::optional<QString> playerRangeRefusal(qint16 players);

// Every text written into `server.cfg` must arrive as typed, on one line: a CR, LF or NUL in
// the mode name or a field, or a character windows-1251 lacks, is refused with a warning that
// names the field. Only the fields whose lines the variant writes are checked.
std::optional<QString> writtenTextRefusal(const MainForm& form, const QString& modeName,
                                          CommandVariant variant);

// A player count that is no number, or lies beyond what the range check can read.
QString playerCountNotNumberMessage();

}  // namespace corvanel
