/*
 * Closes the main window directly; everything after that is left to its close handler.
 */
#include "unload_main_window.h"

#include <QMainWindow>

namespace corvanel {

void unloadMainWindow(const MainForm& form) { form.window.close(); }

}  // namespace corvanel
