#pragma once
// The line rule of the mode list file `mode.txt`: a line ends at CR; an LF right after that
// CR belongs to the line end; an LF anywhere else is a character of the line; a line end at
// the very end of the file starts no further line.

#include <QString>
#include <QStringList>

namespace corvanel {

QStringList splitModeListLines(const QString& text);

// The record installation appends for a new mode: CR, the name, CR, LF.
QString modeListRecord(const QString& modeName);

}  // namespace corvanel
