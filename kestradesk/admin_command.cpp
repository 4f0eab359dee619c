#include "kestradesk/admin_command.h"

#include <cerrno>

#include "corvanel/common/field_text.h"
#include "corvanel/common/file_error_reason.h"

namespace kestradesk {

void issueAdminCommand(const QString& playerId, AdminAction action, platform::MessageBoxes& boxes,
                       QWidget* parent) {
    // The id is the first line of the file as typed: a line break would let "5\r\n4" command
    // another action, and a character the code page lacks would name another player. Such
    // an id is refused before anything is written.
    if (const auto fault = corvanel::fieldTextFault(playerId)) {
        boxes.show(parent, kConsoleTitle, corvanel::fieldTextRefusal(kPlayerIdFieldName, *fault),
                   platform::MessageIcon::Warning);
        return;
    }
    if (writeAdminCommandFile(playerId, action)) {
        boxes.show(parent, kConsoleTitle, QStringLiteral("Действие над игроком успешно совершено!"),
                   platform::MessageIcon::Information);
    } else {
        const int error = errno;
        boxes.show(
            parent, kConsoleTitle,
            QStringLiteral("Не удалось записать команду в файл ''%1'': %2!")
                .arg(QString::fromLatin1(kAdminCommandFileName), corvanel::fileErrorReason(error)),
            platform::MessageIcon::Critical);
    }
}

}  // namespace kestradesk
