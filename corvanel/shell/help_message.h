#pragma once
// Help "Помощь..." (F1): where to turn for support.

class QWidget;

namespace corvanel {

struct Services;

void showHelpMessage(QWidget* parent, Services& services);

}  // namespace corvanel
