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
bool startup_load_mode_list(const MainForm& form, Services& services);

// Refresh by the button (kCountPrefix) or the menu (kMenuCountPrefix). False when the
// program was ended because `mode.txt` is missing.
bool refresh_mode_list(const MainForm& form, Services& services, const QString& countPrefix);

void load_mode_list(const MainForm& form, Services& services, const QString& countPrefix);

// A click on a mode: its description into Text3, its name into the title.
void show_mode_selection(const MainForm& form, Services& services);

// The text of the selected item; empty when none is selected.
QString selected_mode_name(const MainForm& form);

// "CORVANEL v4.3 - мод: ''name''", the title of a chosen mode and the tray tip.
QString modeTitle(const QString& modeName);

}  // namespace corvanel
