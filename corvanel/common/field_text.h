#pragma once
// The text of one field as it will reach a file: one line in the ANSI code page (windows-1251).
// A CR or LF would start a line of its own (a directive in server.cfg, a second command in
// admcmd.acf), a NUL cuts the text for whoever reads it, and a character the code page lacks
// would turn into "?" on the way (a changed rcon password locks the admin out). Both programs
// refuse such a field before anything is written.

#include <QString>

#include <optional>

namespace corvanel {

// What is wrong with the text, as the end of a sentence about the field ("не может
// содержать перевод строки"), or nothing when the text can be written as it stands.
std::optional<QString> fieldTextFault(const QString& text);

// The warning for a field named `fieldName` (as the form shows it): "Поле ''name'' " and the
// fault, with a final "!".
QString fieldTextRefusal(const QString& fieldName, const QString& fault);

}  // namespace corvanel
