#pragma once
// Installing a new mode in two steps: choose an .amx file (its path in Label11, its file
// name part in File2, the mode name in Label12), then copy it into gamemodes and register it
// in mode.txt and description.ini.

#include "corvanel/common/main_form.h"

namespace corvanel {

struct Services;

// Command6 and the menu's open_amx. A cancelled dialog changes nothing.
void choose_mode_file(const MainForm& form, Services& services);

// Every change of Label11: the install commands are enabled exactly while a file is chosen.
void update_install_commands(const MainForm& form);

// Command7 and the menu's mode_install. A failing step ends the command silently, keeping
// what the earlier steps did. The list in the window is not reloaded.
void install_mode(const MainForm& form, Services& services);

}  // namespace corvanel
