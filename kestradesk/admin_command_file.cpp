/*
 * Writes the admin command file: the player id in the ANSI code page, then the action's number,
 * each followed by CRLF.
 */
#include "kestradesk/admin_command_file.h"

#include <string>

#include "platform/files.h"
#include "platform/qt/ansi_codepage.h"

namespace kestradesk {

// An id of 5 with an action whose value is 4 gives the bytes 5, CR, LF, 4, CR, LF.
bool writeAdminCommandFile(const QString& playerId, AdminAction action) {
    std::string content = platform::toAnsiString(playerId);
    content += "\r\n";
    content += std::to_string(static_cast<int>(action));
    content += "\r\n";
    return platform::replaceFile(kAdminCommandFileName, content);
}

}  // namespace kestradesk
