#include "kestradesk/admin_command.h"

namespace kestradesk {

void issueAdminCommand(const QString& playerId, AdminAction action, platform::MessageBoxes& boxes,
                       QWidget* parent) {
    if (writeAdminCommandFile(playerId, action)) {
        boxes.show(parent, kConsoleTitle, QStringLiteral("Действие над игроком успешно совершено!"),
                   platform::MessageIcon::Information);
    } else {
        boxes.show(parent, kConsoleTitle,
                   QStringLiteral("Не удалось записать команду в файл ''admcmd.acf''!"),
                   platform::MessageIcon::Critical);
    }
}

}  // namespace kestradesk
