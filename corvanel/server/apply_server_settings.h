#pragma once
// The OK command: tests the form, writes `server.cfg` for the chosen mode, makes sure the
// server program is there, restarts the server when the start option asks for it, confirms
// and stores the settings.

#include "command_variant.h"
namespace corvanel {

class MainForm;
struct Services;
class ServerRestart;

// Full variant: the OK button; menu variant: the menu command "Запуск сервера" (Ctrl+S).
void applyServerSettings(const MainForm& form, Services& services, ServerRestart& restart,
                         CommandVariant variant);

}  // namespace corvanel
