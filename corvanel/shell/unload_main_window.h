#pragma once
// Exit by the button "Выход" and the menu command "Выйти из программы" (Ctrl+E).

namespace corvanel {

class MainForm;

// Closes the main window with no question and nothing stored; its close handler removes
// the tray icon, and the program ends with its last window.
void unloadMainWindow(const MainForm& form);

}  // namespace corvanel
