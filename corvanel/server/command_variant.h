#pragma once
// The two ways the OK command is run: the OK button and the menu command "Запуск сервера".
// They differ in the fields required, the `weburl` line, the stored values and one message.

namespace corvanel {

enum class CommandVariant { Full, Menu };

}  // namespace corvanel
