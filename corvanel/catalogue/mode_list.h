#pragma once
// The mode list: `mode.txt` shown in List1 with its count in Label4.

#include <QString>

#include "corvanel/common/main_form.h"

namespace corvanel {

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

// A click on a mode: its description into Text3, its name into the title.
void showModeSelection(const MainForm& form, Services& services);

// The text of the selected item; empty when none is selected.
QString selectedModeName(const MainForm& form);

// "CORVANEL v4.3 - мод: ''name''", the title of a chosen mode and the tray tip.
QString modeTitle(const QString& modeName);

}  // namespace corvanel
