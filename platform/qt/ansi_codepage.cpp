#include "ansi_codepage.h"

#include "platform/code_page.h"

namespace platform {
namespace {

// What Windows writes for a character the code page cannot hold.
constexpr char kUnmappable = '?';

// The code page's own table (platform/code_page.h): the code page is fixed, so no program
// loads a general codec library for its first conversion.
char encodeCodePoint(char16_t c) {
    const int byte = unicodeToAnsi(c);
    return byte < 0 ? kUnmappable : static_cast<char>(byte);
}

}  // namespace

QByteArray toAnsi(const QString& text) {
    // One byte per code point: a surrogate pair is one character, a lone surrogate none.
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            bytes.append(kUnmappable);
        } else if (QChar::isSurrogate(unit)) {
            bytes.append(kUnmappable);
        } else {
            bytes.append(encodeCodePoint(unit));
        }
    }
    return bytes;
}

QString fromAnsi(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = QChar(ansiToUnicode(value));
    }
    return text;
}

std::string toAnsiString(const QString& text) { return toAnsi(text).toStdString(); }

QString fromAnsiString(std::string_view bytes) {
    return fromAnsi(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace platform
