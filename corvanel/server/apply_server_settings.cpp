#include "apply_server_settings.h"

#include <QMainWindow>

#include <cerrno>

#include "corvanel/common/file_error_reason.h"
#include "corvanel/common/main_form.h"
#include "corvanel/common/program_messages.h"
#include "corvanel/common/services.h"
#include "corvanel/settings/settings_record.h"
#include "corvanel/settings/settings_store.h"
#include "player_count.h"
#include "server_config.h"
#include "server_contract.h"
#include "server_form_checks.h"
#include "server_restart.h"

namespace corvanel {
namespace {

ServerSettings readServerSettings(const MainForm& form, const QString& modeName) {
    ServerSettings settings;
    settings.modeName = modeName;
    for (const SettingsField& field : kSettingsFields) {
        settings[field.setting] = form.settingText(field.setting);
    }
    return settings;
}

QString missingServerMessage(CommandVariant variant) {
    return variant == CommandVariant::Full
               ? QStringLiteral(
                     "Программа ''samp-server.exe'' (сервер) отсутствует в данной папке!")
               : QStringLiteral("Программа ''samp-server'' отсутствует в данном каталоге!");
}

}  // namespace

void applyServerSettings(const MainForm& form, Services& services, ServerRestart& restart,
                         CommandVariant variant) {
    QWidget* const window = &form.window();
    auto warn = [&](const QString& text) {
        showMessage(services, window, text, platform::MessageIcon::Warning);
    };

    const QString modeName = form.selectedMode();
    if (const auto refusal = emptyFieldRefusal(form, modeName, variant)) return warn(*refusal);
    // A count that is no number, or beyond the 16-bit range, ends the command with a warning.
    const std::optional<qint16> players = readPlayerCount(form.settingText(Setting::Players));
    if (!players) return warn(playerCountNotNumberMessage());
    if (const auto refusal = playerRangeRefusal(*players)) return warn(*refusal);
    if (const auto refusal = writtenTextRefusal(form, modeName, variant)) return warn(*refusal);

    // A file that cannot be written ends the command with the reason; the old one stays
    // whole and the form's values are not stored.
    const ServerSettings settings = readServerSettings(form, modeName);
    if (!writeServerConfig(services, settings, variant)) {
        const int error = errno;
        showMessage(services, window,
                    QStringLiteral("Не удалось записать файл ''server.cfg'': %1!")
                        .arg(fileErrorReason(error)),
                    platform::MessageIcon::Critical);
        return;
    }

    if (!serverProgramPresent(services)) {
        showMessage(services, window, missingServerMessage(variant),
                    platform::MessageIcon::Critical);
        services.programEnd.endNow();
        return;
    }

    if (settings[Setting::StartOption] == QStringLiteral("1")) restart.requestServerRestart();

    // The restart's ticks go on while this box is open.
    showMessage(services, window, QStringLiteral("Мод ''%1'' успешно установлен!").arg(modeName),
                platform::MessageIcon::Information);

    for (const SettingsField& field : kSettingsFields) {
        if (!appliesTo(field.stored, variant == CommandVariant::Full)) continue;
        writeRegString(services.registry, platform::RootKey::LocalMachine, kSettingsKey,
                       qstring(field.valueName), form.settingText(field.setting));
    }
}

}  // namespace corvanel
