#pragma once
// Issuing an admin command: write it for the game mode and tell the administrator how it went.

#include <QString>

#include "kestradesk/admin_command_file.h"
#include "platform/qt/message_boxes.h"

class QWidget;

namespace kestradesk {

inline const QString kConsoleTitle = QStringLiteral("Kestra Manager");

// Writes the command file for `playerId` and shows a success box, or a critical box when the
// file could not be written (the game mode would otherwise silently miss the command).
void issueAdminCommand(const QString& playerId, AdminAction action, platform::MessageBoxes& boxes,
                       QWidget* parent);

}  // namespace kestradesk
