#pragma once
// Start-up of the main window, and the two settings stored at every change.

namespace corvanel {

class MainForm;
struct Services;

enum class StartupResult { Shown, Ended };

// Runs once while the main window is created, after its handlers are connected and before it
// is shown. Ended means the program was ended (through the ProgramEnd service) and the window
// must not be shown.
StartupResult initMainWindow(MainForm& form, Services& services);

// Every change of the start option's state.
void storeStartOption(const MainForm& form, Services& services);

// Every change of the connection type's text, chosen or typed.
void storeConnectionType(const MainForm& form, Services& services);

}  // namespace corvanel
