#pragma once
// Message boxes of the mode manager: no title of their own, so the program's title
// "CORVANEL" stands in their title bar.

#include <QString>

#include "platform/qt/message_boxes.h"

class QWidget;

namespace corvanel {

struct Services;

inline const QString kProgramTitle = QStringLiteral("CORVANEL");

void showMessage(Services& services, QWidget* parent, const QString& text,
                 platform::MessageIcon icon);

}  // namespace corvanel
