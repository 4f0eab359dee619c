#pragma once
// `server.cfg`, the game server's configuration, written whole by the OK command.

#include <QByteArray>
#include <QString>

#include "command_variant.h"

namespace corvanel {

struct Services;

// What goes into `server.cfg`: the chosen mode, the lan flag and the texts of the boxes,
// each exactly as it stands in the form.
struct ServerSettings {
    QString modeName;
    int lanFlag = 0;
    QString players;
    QString hostname;
    QString site;
    QString rcon;
    QString scripts;
    QString npc;
    QString onfootRate;
    QString incarRate;
    QString weaponRate;
    QString streamDistance;
    QString streamRate;
};

// 1 for "Локальная сеть", 0 for "Интернет" and for any other text.
int lanFlagOf(const QString& connectionType);

// The file's bytes: 17 lines (16 in the menu variant, without `weburl`), each ended by CR LF,
// in the ANSI code page.
QByteArray serverConfigBytes(const ServerSettings& settings, CommandVariant variant);

// Replaces `server.cfg` in the program folder whole: a failed write leaves the old file as it
// was. False, with errno set, when it could not be written (a read-only file or folder, a full
// disk). A new file is readable by its owner only.
bool writeServerConfig(const Services& services, const ServerSettings& settings,
                       CommandVariant variant);

}  // namespace corvanel
