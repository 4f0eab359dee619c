#include "startup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <algorithm>

#include "corvanel/catalogue/installation.h"
#include "corvanel/catalogue/mode_list.h"
#include "corvanel/common/main_form.h"
#include "corvanel/common/program_messages.h"
#include "corvanel/common/services.h"
#include "corvanel/server/server_contract.h"
#include "corvanel/settings/server_folder.h"
#include "corvanel/settings/settings_record.h"
#include "corvanel/settings/settings_store.h"
#include "platform/single_instance.h"

namespace corvanel {
namespace {

// The fixed line at the foot of the window, drawn twice for its shadow.
const QString kFooterLine = QStringLiteral("Менеджер игровых модов SA-MP сервера");

QString readSetting(Services& services, const QString& valueName) {
    return readRegString(services.registry, platform::RootKey::LocalMachine, kSettingsKey,
                         valueName, QString());
}

void writeSetting(Services& services, const QString& valueName, const QString& text) {
    writeRegString(services.registry, platform::RootKey::LocalMachine, kSettingsKey, valueName,
                   text);
}

// Every field gets its stored text, or its default when nothing (or an empty text) is
// stored. The start option stays unticked when no server can be started: the disabled box
// shows that none will be, and the stored option is kept for the day the server program is
// back. A stored start option other than "0" or "1" counts as the default, ticked.
void fillSettings(MainForm& form, Services& services, bool serverPresent) {
    std::array<const SettingsField*, kSettingCount> byRank{};
    std::transform(kSettingsFields.begin(), kSettingsFields.end(), byRank.begin(),
                   [](const SettingsField& field) { return &field; });
    std::sort(byRank.begin(), byRank.end(),
              [](const auto* a, const auto* b) { return a->fillRank < b->fillRank; });
    for (const SettingsField* field : byRank) {
        if (field->control == SettingControl::StartOption && !serverPresent) continue;
        const QString stored = readSetting(services, qstring(field->valueName));
        form.setSettingText(field->setting,
                            stored.isEmpty() ? qstring(field->defaultText) : stored);
    }
}

}  // namespace

// The order matters: the handlers are connected before start-up runs, so filling the
// connection type and the start option stores them on the way, as every later change does;
// the form is filled before the single-instance test, so that a refused second start has
// stored what it found; and the mode list comes last, since a missing file ends the program.
StartupResult initMainWindow(MainForm& form, Services& services) {
    writeSetting(services, kInstallPathValue, folderNameText(services.programFolder));

    // Installing stays impossible until a file has been chosen.
    updateInstallCommands(form);

    form.setFooterLine(kFooterLine);
    form.descriptionView()->clear();

    // The two connection types; adding them is no change of the shown text.
    QComboBox* connection = form.connectionTypeBox();
    {
        const QSignalBlocker blocker(connection);
        connection->addItem(kLocalNetwork);
        connection->addItem(kInternet);
        connection->setCurrentIndex(-1);
        connection->setEditText(QString());
    }

    // Without the server program there is nothing to start: the start option is off.
    const bool serverPresent = serverProgramPresent(services);
    if (!serverPresent) {
        form.startOptionBox()->setChecked(false);
        form.startOptionBox()->setEnabled(false);
    }

    fillSettings(form, services, serverPresent);

    if (!services.instanceLock.acquire()) {
        showMessage(services, &form.window(),
                    QStringLiteral("Программа уже запущена! Возможно, свёрнута в трей."),
                    platform::MessageIcon::Warning);
        services.programEnd.endNow();
        return StartupResult::Ended;
    }

    if (!startupLoadModeList(form, services)) return StartupResult::Ended;
    return StartupResult::Shown;
}

void storeStartOption(const MainForm& form, Services& services) {
    writeSetting(services, valueNameOf(Setting::StartOption),
                 form.settingText(Setting::StartOption));
}

void storeConnectionType(const MainForm& form, Services& services) {
    writeSetting(services, valueNameOf(Setting::Connection), form.settingText(Setting::Connection));
}

}  // namespace corvanel
