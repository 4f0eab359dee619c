// Fuzzes the line rule of `mode.txt` on the text as the mode list reads it (bytes decoded from
// the ANSI code page). Checks: the lines put back together with their line ends give the text
// again, no line holds a line end, the loader's byte-wise decoding gives the same lines as decoding
// the whole text first, and a record appended by installation reads back as the last line.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "corvanel/catalogue/mode_list_file.h"
#include "platform/qt/ansi_codepage.h"

namespace {

// Walks `text` along `lines`: each line in turn, then its line end (CR, and an LF right after
// it; in a text without any CR, LF). True when that walk covers the text exactly.
bool linesCoverText(const QString& text, const QStringList& lines) {
    const bool crEnds = text.contains(QLatin1Char('\r'));
    const QLatin1Char lineEnd(crEnds ? '\r' : '\n');
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (at == text.size() || line.contains(lineEnd)) return false;
        if (!QStringView(text).sliced(at).startsWith(line)) return false;
        at += line.size();
        if (at == text.size()) return i == lines.size() - 1;
        if (text[at] != lineEnd) return false;
        ++at;
        if (crEnds && at < text.size() && text[at] == QLatin1Char('\n')) ++at;
    }
    return at == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = platform::fromAnsi(bytes);
    // The code page maps every byte to one character and back.
    if (text.size() != bytes.size() || platform::toAnsi(text) != bytes) std::abort();

    const QStringList lines = corvanel::splitModeListLines(text);
    if (!linesCoverText(text, lines)) std::abort();
    if (corvanel::decodeModeListLines(bytes) != lines) std::abort();

    // Installation appends a record: whatever the file held, its lines stay as they were and
    // the name follows them as the last line (an empty file gains the empty header line).
    const QString name = QStringLiteral("new mode");
    const QStringList after =
        corvanel::splitModeListLines(text + corvanel::modeListRecord(bytes, name));
    if (after.isEmpty() || after.last() != name) std::abort();
    QStringList expected = lines;
    if (expected.isEmpty()) expected.append(QString());
    expected.append(name);
    if (after != expected) std::abort();
    return 0;
}
