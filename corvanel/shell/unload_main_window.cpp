#include "unload_main_window.h"

#include <QMainWindow>

namespace corvanel {

void unload_main_window(const MainForm& form) { form.window.close(); }

}  // namespace corvanel
