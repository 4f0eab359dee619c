#pragma once
// Start-up and unload of the main window, and the two fields stored at every change.

#include "corvanel/common/main_form.h"

namespace corvanel {

struct Services;

enum class StartupResult { Shown, Ended };

// Runs once while the main window is created, before it is shown. Ended means the program
// was ended (through the ProgramEnd service) and the window must not be shown.
StartupResult initMainWindow(const MainForm& form, Services& services);

// Every change of Check1's state.
void storeStartOption(const MainForm& form, Services& services);

// Every change of Combo1's text, chosen or typed.
void storeConnectionType(const MainForm& form, Services& services);

}  // namespace corvanel
