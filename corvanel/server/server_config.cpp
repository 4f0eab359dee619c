#include "server_config.h"

#include <QStringList>

#include "corvanel/common/program_files.h"
#include "corvanel/common/services.h"
#include "corvanel/settings/settings_record.h"
#include "platform/files.h"
#include "platform/qt/ansi_codepage.h"

namespace corvanel {
namespace {

// The filter scripts every server runs; the operator's names follow them.
const QString kFixedFilterScripts = QStringLiteral("adminspec base gl_actions ");

}  // namespace

int lanFlagOf(const QString& connectionType) {
    int lanFlag = 0;
    if (connectionType == kLocalNetwork) lanFlag = 1;
    if (connectionType == kInternet) lanFlag = 0;
    return lanFlag;
}

QByteArray serverConfigBytes(const ServerSettings& s, CommandVariant variant) {
    QStringList lines{
        QStringLiteral("echo Executing Server Config..."),
        QStringLiteral("lanmode ") + QString::number(s.lanFlag),
        QStringLiteral("maxplayers ") + s.players,
        QStringLiteral("port 7777"),
        QStringLiteral("hostname ") + s.hostname,
        QStringLiteral("gamemode0 ") + s.modeName + QStringLiteral(" 1"),
        QStringLiteral("filterscripts ") + kFixedFilterScripts + s.scripts,
        QStringLiteral("announce 1"),
        QStringLiteral("query 1"),
    };
    if (variant == CommandVariant::Full) lines << QStringLiteral("weburl ") + s.site;
    lines << QStringLiteral("rcon_password ") + s.rcon << QStringLiteral("maxnpc ") + s.npc
          << QStringLiteral("onfoot_rate ") + s.onfootRate
          << QStringLiteral("incar_rate ") + s.incarRate
          << QStringLiteral("weapon_rate ") + s.weaponRate
          << QStringLiteral("stream_distance ") + s.streamDistance
          << QStringLiteral("stream_rate ") + s.streamRate;

    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    return platform::toAnsi(text);
}

bool writeServerConfig(const Services& services, const ServerSettings& settings,
                       CommandVariant variant) {
    const QByteArray bytes = serverConfigBytes(settings, variant);
    const platform::FolderWriteLock lock(services.programFolder);
    if (!lock.held()) return false;
    platform::removeLeftoverTemporaries(programFile(services, kServerConfig));
    // It holds the rcon password: a new file is for its owner only; an existing one keeps the
    // mode the operator gave it.
    return platform::replaceFile(programFile(services, kServerConfig),
                                 std::string_view(bytes.constData(), bytes.size()), 0600);
}

}  // namespace corvanel
