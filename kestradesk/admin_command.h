#pragma once
// Issuing an admin command: write it for the game mode and tell the administrator how it went.

#include <QString>

#include "kestradesk/admin_command_file.h"
#include "platform/qt/message_boxes.h"

class QWidget;

namespace kestradesk {

inline const QString kConsoleTitle = QStringLiteral("Kestra Manager");
// The player id field as its caption names it.
inline const QString kPlayerIdFieldName = QStringLiteral("ID игрока");

// Writes the command file for `playerId` and shows a success box, or a critical box with the
// reason when the file could not be written (the game mode would otherwise silently miss the
// command). An id that holds CR, LF, NUL or a character windows-1251 lacks is refused with a
// warning and nothing is written.
void issueAdminCommand(const QString& playerId, AdminAction action, platform::MessageBoxes& boxes,
                       QWidget* parent);

}  // namespace kestradesk
