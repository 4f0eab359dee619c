#pragma once
// Conversion at the program's edge between Qt's Unicode text and the ANSI code page
// (windows-1251 on this platform) in which every text file and the settings store hold
// their text. Characters the code page cannot hold become "?", as on Windows.

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace platform {

QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

std::string toAnsiString(const QString& text);
QString fromAnsiString(std::string_view bytes);

}  // namespace platform
