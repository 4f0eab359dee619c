#pragma once
// The OK command: tests the form, writes `server.cfg` for the chosen mode, makes sure the
// server program is there, restarts the server when `Check1` asks for it, confirms and
// stores the settings.

#include "command_variant.h"
#include "corvanel/common/main_form.h"

namespace corvanel {

struct Services;
class ServerRestart;

// Full variant: the button `Command2`; menu variant: the menu item `mode_select`.
void applyServerSettings(const MainForm& form, Services& services, ServerRestart& restart,
                         CommandVariant variant);

}  // namespace corvanel
