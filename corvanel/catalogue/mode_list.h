#pragma once
// The mode list: `mode.txt` shown in the main window's list, with its count beneath it.

#include <QString>

namespace corvanel {

class MainForm;
struct Services;

inline const QString kCountPrefix = QStringLiteral("Количество модов: ");
// The menu's refresh writes its own spelling of the prefix.
inline const QString kMenuCountPrefix = QStringLiteral("Колличество модов: ");

// Start-up's part: the two files must exist, then the list is loaded. False when the
// program was ended.
bool startupLoadModeList(const MainForm& form, Services& services);

// Refresh by the button (kCountPrefix) or the menu (kMenuCountPrefix). False when the
// program was ended because `mode.txt` is missing.
bool refreshModeList(const MainForm& form, Services& services, const QString& countPrefix);

void loadModeList(const MainForm& form, Services& services, const QString& countPrefix);

// A click on a mode: its description into the description box, its name into the title.
void showModeSelection(const MainForm& form, Services& services);

// "CORVANEL v4.3 - мод: ''name''", the title of a chosen mode and the tray tip.
QString modeTitle(const QString& modeName);

}  // namespace corvanel
