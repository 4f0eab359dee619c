#include "field_text.h"

#include <QList>

#include "platform/qt/ansi_codepage.h"

namespace corvanel {
namespace {

// The character as the operator can recognise it: itself when it is visible, else its code.
QString shownCharacter(char32_t character) {
    if (QChar::isPrint(character) && !QChar::isSpace(character)) {
        return QString::fromUcs4(&character, 1);
    }
    return QStringLiteral("U+%1")
        .arg(static_cast<uint>(character), 4, 16, QLatin1Char('0'))
        .toUpper();
}

}  // namespace

std::optional<QString> fieldTextFault(const QString& text) {
    if (text.contains(u'\r') || text.contains(u'\n')) {
        return QStringLiteral("не может содержать перевод строки");
    }
    if (text.contains(QChar(u'\0'))) return QStringLiteral("не может содержать нулевой символ");
    // The code page is single-byte: a character survives exactly when the round trip gives it
    // back (the codec writes "?" for one it lacks).
    if (platform::fromAnsi(platform::toAnsi(text)) == text) return std::nullopt;
    for (const char32_t character : text.toUcs4()) {
        const QString one = QString::fromUcs4(&character, 1);
        if (platform::fromAnsi(platform::toAnsi(one)) != one) {
            return QStringLiteral("содержит символ ''%1'', которого нет в кодировке windows-1251")
                .arg(shownCharacter(character));
        }
    }
    return QStringLiteral("содержит символ, которого нет в кодировке windows-1251");
}

QString fieldTextRefusal(const QString& fieldName, const QString& fault) {
    return QStringLiteral("Поле ''%1'' %2!").arg(fieldName, fault);
}

}  // namespace corvanel
