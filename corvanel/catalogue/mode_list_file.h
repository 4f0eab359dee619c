#pragma once
// The line rule of the mode list file `mode.txt`: a line ends at CR; an LF right after that
// CR belongs to the line end; an LF anywhere else is a character of the line; a line end at
// the very end of the file starts no further line. A file without any CR is a text file saved
// on Linux: there each LF ends a line (by the same rule otherwise).

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace corvanel {

// Lines kept end to end in one text with where each begins: a few bytes per line, where a
// string list spends an allocation on each. A catalogue of many thousands of modes is held so.
class ModeNames {
public:
    qsizetype size() const { return static_cast<qsizetype>(starts_.size()) - 1; }
    bool isEmpty() const { return size() == 0; }
    QStringView at(qsizetype index) const;
    void append(QStringView line);
    // Appends a line of `length` characters and gives them to be written.
    char16_t* appendUninitialized(qsizetype length);
    void removeFirst();
    void reserve(qsizetype lines, qsizetype characters);
    QStringList toStringList() const;

private:
    QString text_;
    // Where each line begins in text_, and after the last one where it ends.
    std::vector<qsizetype> starts_{0};
};

QStringList splitModeListLines(const QString& text);

// The lines of the file's bytes, each decoded from the ANSI code page: the same as
// splitModeListLines(platform::fromAnsi(bytes)), without decoding the whole file into one
// text first (a catalogue of a million modes is some 16 MB).
ModeNames decodeModeNames(QByteArrayView bytes);
QStringList decodeModeListLines(QByteArrayView bytes);

// The record installation appends for a new mode to a file of `fileBytes`: the name and CR LF,
// after a CR that closes the file's last line when it has no line end (an empty file gets it
// too: it stands for the empty header line). A Linux text file (LFs, no CR at all) gets LFs
// instead, so that its lines keep reading as they did.
QString modeListRecord(QByteArrayView fileBytes, const QString& modeName);

}  // namespace corvanel
