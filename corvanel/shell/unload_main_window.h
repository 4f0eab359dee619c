#pragma once
// Exit by Command9 "Выход" and exit_program "Выйти из программы" (Ctrl+E).

#include "corvanel/common/main_form.h"

namespace corvanel {

// Closes the main window with no question and nothing stored; its close handler removes
// the tray icon, and the program ends with its last window.
void unloadMainWindow(const MainForm& form);

}  // namespace corvanel
