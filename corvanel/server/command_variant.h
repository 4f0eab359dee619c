#pragma once
// The two ways the OK command is run: the button `Command2` and the menu item `mode_select`.
// They differ in the boxes tested, the `weburl` line, the stored values and one message.

namespace corvanel {

enum class CommandVariant { Full, Menu };

}  // namespace corvanel
