#pragma once
// The program's own 32 x 32 icon: the main window's, the tray's and the about box's.

#include <QIcon>

namespace corvanel {

QIcon programIcon();

}  // namespace corvanel
