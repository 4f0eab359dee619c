#pragma once
// `server.cfg`, the game server's configuration, written whole by the OK command.

#include <QByteArray>
#include <QString>

#include <array>

#include "command_variant.h"
#include "corvanel/settings/settings_record.h"

namespace corvanel {

struct Services;

// What goes into `server.cfg`: the chosen mode and the text of every settings field, each
// exactly as it stands in the form.
struct ServerSettings {
    QString modeName;
    std::array<QString, kSettingCount> texts;

    QString& operator[](Setting setting) { return texts[static_cast<std::size_t>(setting)]; }
    const QString& operator[](Setting setting) const {
        return texts[static_cast<std::size_t>(setting)];
    }
};

// The file's bytes: 17 lines (16 from the menu, without `weburl`), each ended by CR LF, in
// the ANSI code page.
QByteArray serverConfigBytes(const ServerSettings& settings, CommandVariant variant);

// Replaces `server.cfg` in the program folder whole: a failed write leaves the old file as it
// was. False, with errno set, when it could not be written (a read-only file or folder, a full
// disk). A new file is readable by its owner only.
bool writeServerConfig(const Services& services, const ServerSettings& settings,
                       CommandVariant variant);

}  // namespace corvanel
