#include "unload_main_window.h"

#include <QMainWindow>

#include "corvanel/common/main_form.h"

namespace corvanel {

void unloadMainWindow(const MainForm& form) { form.window().close(); }

}  // namespace corvanel
