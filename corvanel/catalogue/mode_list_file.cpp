/*
 * Holds and parses the lines of mode.txt. ModeNames packs all lines into one text with an offset
 * table. decodeModeNames fills it straight from the file's bytes through a per-byte lookup table,
 * or splits the fully decoded text when that table cannot be built. modeListRecord picks the line
 * ends for a new record from the bytes already in the file.
 */
#include "mode_list_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/qt/ansi_codepage.h"

namespace corvanel {
namespace {

using ByteTable = std::array<char16_t, 256>;

// The code page is single-byte and stateless: a byte stands for the same character wherever
// it is. The codec's answer for each of the 256 bytes, asked once, then decodes any line by
// lookup. Nothing when some byte does not decode to exactly one UTF-16 unit.
std::optional<ByteTable> decodedBytes() {
    ByteTable table{};
    for (size_t byte = 0; byte < table.size(); ++byte) {
        const QString decoded = platform::fromAnsi(QByteArray(1, static_cast<char>(byte)));
        // A byte that decodes to no unit or to more than one disables the table, and
        // decodeModeNames then decodes the whole text instead.
        if (decoded.size() != 1) return std::nullopt;
        table[byte] = decoded.front().unicode();
    }
    return table;
}

}  // namespace

QStringView ModeNames::at(qsizetype index) const {
    const auto i = static_cast<std::size_t>(index);
    // Line i spans starts_[i] up to starts_[i+1]; after removeFirst the first line's characters
    // stay in text_ but no index reaches them.
    return QStringView(text_).sliced(starts_[i], starts_[i + 1] - starts_[i]);
}

void ModeNames::append(QStringView line) {
    std::copy(line.utf16(), line.utf16() + line.size(), appendUninitialized(line.size()));
}

char16_t* ModeNames::appendUninitialized(qsizetype length) {
    const qsizetype start = text_.size();
    text_.resize(start + length);
    // The new end is pushed as the start of the following line, keeping starts_ one longer than
    // the line count.
    starts_.push_back(start + length);
    return reinterpret_cast<char16_t*>(text_.data()) + start;
}

void ModeNames::removeFirst() {
    if (!isEmpty()) starts_.erase(starts_.begin());
}

void ModeNames::reserve(qsizetype lines, qsizetype characters) {
    starts_.reserve(static_cast<std::size_t>(lines) + 1);
    text_.reserve(characters);
}

QStringList ModeNames::toStringList() const {
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) lines.append(at(i).toString());
    return lines;
}

QStringList splitModeListLines(const QString& text) {
    QStringList lines;
    const qsizetype size = text.size();
    // Any CR in the text makes CR the line end. For example, "a\nb\rc" gives "a\nb" and "c", while
    // "a\nb" gives "a" and "b".
    const QLatin1Char lineEnd(text.contains(QLatin1Char('\r')) ? '\r' : '\n');
    qsizetype start = 0;
    while (start < size) {
        const qsizetype end = text.indexOf(lineEnd, start);
        if (end < 0) {
            lines.append(text.mid(start));
            break;
        }
        lines.append(text.mid(start, end - start));
        start = end + 1;
        // With "a\r\n" the LF is skipped, start reaches the size and the loop ends, so no empty
        // line follows.
        if (lineEnd == QLatin1Char('\r') && start < size && text[start] == QLatin1Char('\n')) {
            ++start;
        }
    }
    return lines;
}

ModeNames decodeModeNames(QByteArrayView bytes) {
    // Built once, on the first call, and shared by every later call.
    static const std::optional<ByteTable> table = decodedBytes();
    ModeNames lines;
    if (!table) {
        for (const QString& line : splitModeListLines(platform::fromAnsi(bytes.toByteArray()))) {
            lines.append(line);
        }
        return lines;
    }
    const char* start = bytes.data();
    const char* const end = start + bytes.size();
    const size_t size = static_cast<size_t>(bytes.size());
    const char endByte = std::memchr(start, '\r', size) != nullptr ? '\r' : '\n';
    // Every line end is one byte at least, so the lines and their characters fit at once.
    lines.reserve(std::count(start, end, endByte) + 1, bytes.size());
    while (start < end) {
        const void* found = std::memchr(start, endByte, static_cast<size_t>(end - start));
        const char* const lineEnd = found != nullptr ? static_cast<const char*>(found) : end;
        // The line's characters are written in place, one table lookup per byte.
        std::transform(start, lineEnd, lines.appendUninitialized(lineEnd - start),
                       [&](char byte) { return (*table)[static_cast<unsigned char>(byte)]; });
        // A line without an end byte is the last one, so the loop stops after it.
        if (lineEnd == end) break;
        start = lineEnd + 1;
        if (endByte == '\r' && start < end && *start == '\n') ++start;
    }
    return lines;
}

QStringList decodeModeListLines(QByteArrayView bytes) {
    return decodeModeNames(bytes).toStringList();
}

QString modeListRecord(QByteArrayView fileBytes, const QString& modeName) {
    const bool hasCr = fileBytes.contains('\r');
    // An LF-only file gets an LF record, with one LF added first when its last line is open:
    // "a\nb" plus "x" gives "\nx\n".
    if (!hasCr && fileBytes.contains('\n')) {
        const QString lineEnd = QStringLiteral("\n");
        return (fileBytes.endsWith('\n') ? QString() : lineEnd) + modeName + lineEnd;
    }
    // An empty file also lands here and gets "\rx\r\n", where the CR closes the empty header line.
    const bool lastLineEnded = fileBytes.endsWith('\r') || fileBytes.endsWith("\r\n");
    return (lastLineEnded ? QString() : QStringLiteral("\r")) + modeName + QStringLiteral("\r\n");
}

}  // namespace corvanel
