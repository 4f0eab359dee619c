#pragma once
// The line rule of the mode list file `mode.txt`: a line ends at CR; an LF right after that
// CR belongs to the line end; an LF anywhere else is a character of the line; a line end at
// the very end of the file starts no further line. A file without any CR is a text file saved
// on Linux: there each LF ends a line (by the same rule otherwise).

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace corvanel {

QStringList splitModeListLines(const QString& text);

// The lines of the file's bytes, each decoded from the ANSI code page: the same as
// splitModeListLines(platform::fromAnsi(bytes)), without decoding the whole file into one
// text first (a catalogue of a million modes is some 16 MB).
QStringList decodeModeListLines(QByteArrayView bytes);

// The record installation appends for a new mode to a file of `fileBytes`: the name and CR LF,
// after a CR that closes the file's last line when it has no line end (an empty file gets it
// too: it stands for the empty header line). A Linux text file (LFs, no CR at all) gets LFs
// instead, so that its lines keep reading as they did.
QString modeListRecord(QByteArrayView fileBytes, const QString& modeName);

}  // namespace corvanel
