#include "server_config.h"

#include "corvanel/common/program_files.h"
#include "corvanel/common/services.h"
#include "corvanel/settings/settings_record.h"
#include "platform/files.h"
#include "platform/qt/ansi_codepage.h"

namespace corvanel {
namespace {

// The filter scripts every server runs; the operator's names follow them.
const QString kFixedFilterScripts = QStringLiteral("adminspec base gl_actions ");

// 1 for "Локальная сеть", 0 for "Интернет" and for any other text.
int lanFlagOf(const QString& connectionType) { return connectionType == kLocalNetwork ? 1 : 0; }

// The text a field's line carries after its key: the lan flag for the connection type, the
// fixed filter scripts before the operator's, any other field's text as it stands.
QString configValueOf(Setting setting, const QString& text) {
    if (setting == Setting::Connection) return QString::number(lanFlagOf(text));
    if (setting == Setting::Scripts) return kFixedFilterScripts + text;
    return text;
}

}  // namespace

QByteArray serverConfigBytes(const ServerSettings& settings, CommandVariant variant) {
    QString text;
    const auto addLine = [&](const QString& line) { text += line + QStringLiteral("\r\n"); };
    addLine(QStringLiteral("echo Executing Server Config..."));
    for (const SettingsField& field : kSettingsFields) {
        if (field.configKey.empty() || !appliesTo(field.written, variant == CommandVariant::Full)) {
            continue;
        }
        addLine(QString::fromLatin1(field.configKey.data(),
                                    static_cast<qsizetype>(field.configKey.size())) +
                QLatin1Char(' ') + configValueOf(field.setting, settings[field.setting]));
        // The lines the program always writes the same, in their places among the fields.
        switch (field.setting) {
            case Setting::Players:
                addLine(QStringLiteral("port 7777"));
                break;
            case Setting::Hostname:
                addLine(QStringLiteral("gamemode0 ") + settings.modeName + QStringLiteral(" 1"));
                break;
            case Setting::Scripts:
                addLine(QStringLiteral("announce 1"));
                addLine(QStringLiteral("query 1"));
                break;
            default:
                break;
        }
    }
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
