#include "apply_server_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>

#include <cerrno>

#include "corvanel/catalogue/mode_list.h"
#include "corvanel/common/file_error_reason.h"
#include "corvanel/common/program_messages.h"
#include "corvanel/common/services.h"
#include "corvanel/settings/settings_record.h"
#include "corvanel/settings/settings_store.h"
#include "player_count.h"
#include "server_config.h"
#include "server_contract.h"
#include "server_form_checks.h"
#include "server_restart.h"
#include "ui_Form1.h"

namespace corvanel {
namespace {

ServerSettings readServerSettings(const Ui::Form1& ui, const QString& modeName) {
    ServerSettings s;
    s.modeName = modeName;
    s.lanFlag = lanFlagOf(ui.Combo1->currentText());
    s.players = ui.Text2->text();
    s.hostname = ui.Text1->text();
    s.site = ui.Text4->text();
    s.rcon = ui.Text5->text();
    s.scripts = ui.Text6->text();
    s.npc = ui.Text7->text();
    s.onfootRate = ui.Text8->text();
    s.incarRate = ui.Text9->text();
    s.weaponRate = ui.Text10->text();
    s.streamDistance = ui.Text11->text();
    s.streamRate = ui.Text12->text();
    return s;
}

// The menu variant leaves the web address, the rcon password and the filter scripts as they
// were stored.
bool storedByVariant(const TextField& field, CommandVariant variant) {
    if (variant == CommandVariant::Full) return true;
    return field.valueName != QStringLiteral("site") && field.valueName != QStringLiteral("rcon") &&
           field.valueName != QStringLiteral("scripts");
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
    Ui::Form1& ui = form.ui;
    auto warn = [&](const QString& text) {
        showMessage(services, &form.window, text, platform::MessageIcon::Warning);
    };

    const QString modeName = selectedModeName(form);
    if (const auto refusal = emptyFieldRefusal(ui, modeName, variant)) return warn(*refusal);
    // A count that is no number, or beyond the 16-bit range, ends the command with a warning.
    const std::optional<qint16> players = readPlayerCount(ui.Text2->text());
    if (!players) return warn(playerCountNotNumberMessage());
    if (const auto refusal = playerRangeRefusal(*players)) return warn(*refusal);
    if (const auto refusal = writtenTextRefusal(ui, modeName, variant)) return warn(*refusal);

    // A file that cannot be written ends the command with the reason; the old one stays
    // whole and the form's values are not stored.
    if (!writeServerConfig(services, readServerSettings(ui, modeName), variant)) {
        const int error = errno;
        showMessage(services, &form.window,
                    QStringLiteral("Не удалось записать файл ''server.cfg'': %1!")
                        .arg(fileErrorReason(error)),
                    platform::MessageIcon::Critical);
        return;
    }

    if (!serverProgramPresent(services)) {
        showMessage(services, &form.window, missingServerMessage(variant),
                    platform::MessageIcon::Critical);
        services.programEnd.endNow();
        return;
    }

    // Greyed counts as not ticked.
    if (ui.Check1->checkState() == Qt::Checked) restart.requestServerRestart();

    // The restart's ticks go on while this box is open.
    showMessage(services, &form.window,
                QStringLiteral("Мод ''%1'' успешно установлен!").arg(modeName),
                platform::MessageIcon::Information);

    for (const TextField& field : textFields()) {
        if (!storedByVariant(field, variant)) continue;
        writeRegString(services.registry, platform::RootKey::LocalMachine, kSettingsKey,
                       field.valueName, (ui.*field.edit)->text());
    }
}

}  // namespace corvanel
