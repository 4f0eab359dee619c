#include "ansi_codepage.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {
namespace {

constexpr const char* kAnsiCodePage = "windows-1251";
constexpr char kCodecSubstitute = '\x1a';

// The codec substitutes SUB (0x1A) for a character the code page lacks, where Windows
// writes "?". The code page is single-byte, so the n-th byte stands for the n-th code
// point: a SUB byte that does not come from a real U+001A is turned into "?".
void markUnmappable(const QString& text, QByteArray& bytes) {
    if (!bytes.contains(kCodecSubstitute)) return;
    const QList<uint> codePoints = text.toUcs4();
    if (codePoints.size() != bytes.size()) {
        bytes.replace(kCodecSubstitute, '?');
        return;
    }
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == kCodecSubstitute && codePoints[i] != 0x1A) bytes[i] = '?';
    }
}

}  // namespace

QByteArray toAnsi(const QString& text) {
    // The codec is built per call: conversions happen once per file or setting, and a
    // fresh encoder carries no state over from an earlier, possibly failed, conversion.
    QStringEncoder encoder(kAnsiCodePage, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    markUnmappable(text, bytes);
    return bytes;
}

QString fromAnsi(const QByteArray& bytes) {
    QStringDecoder decoder(kAnsiCodePage, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

std::string toAnsiString(const QString& text) { return toAnsi(text).toStdString(); }

QString fromAnsiString(std::string_view bytes) {
    return fromAnsi(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace platform
