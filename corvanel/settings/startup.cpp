#include "startup.h"

#include <QLineEdit>
#include <QMainWindow>

#include "corvanel/catalogue/mode_list.h"
#include "corvanel/common/program_files.h"
#include "corvanel/common/program_messages.h"
#include "corvanel/common/services.h"
#include "corvanel/server/server_contract.h"
#include "corvanel/settings/server_folder.h"
#include "corvanel/settings/settings_record.h"
#include "corvanel/settings/settings_store.h"
#include "platform/single_instance.h"
#include "ui_Form1.h"

namespace corvanel {
namespace {

// The fixed line of Label6, with Label9 beneath it as its shadow.
const QString kFooterLine = QStringLiteral("Менеджер игровых модов SA-MP сервера");

QString readSetting(Services& services, const QString& valueName) {
    return readRegString(services.registry, platform::RootKey::LocalMachine, kSettingsKey,
                         valueName, QString());
}

QString orDefault(const QString& stored, const QString& defaultText) {
    return stored.isEmpty() ? defaultText : stored;
}

void writeSetting(Services& services, const QString& valueName, const QString& text) {
    writeRegString(services.registry, platform::RootKey::LocalMachine, kSettingsKey, valueName,
                   text);
}

}  // namespace

StartupResult initMainWindow(const MainForm& form, Services& services) {
    Ui::Form1& ui = form.ui;

    // 1. Where the program lives.
    writeSetting(services, kInstallPathValue, folderNameText(services.programFolder));

    // 2. Installing stays impossible until a file has been chosen.
    if (ui.Label11->text().isEmpty()) {
        ui.Command7->setEnabled(false);
        ui.mode_install->setEnabled(false);
    }

    // 3. The footer line and its shadow.
    ui.Label6->setText(kFooterLine);
    ui.Label9->setText(kFooterLine);

    // 4.
    ui.Text3->clear();

    // 5. The two connection types; adding them is no change of the shown text.
    {
        const QSignalBlocker blocker(ui.Combo1);
        ui.Combo1->addItem(kLocalNetwork);
        ui.Combo1->addItem(kInternet);
        ui.Combo1->setCurrentIndex(-1);
        ui.Combo1->setEditText(QString());
    }

    // 6. Without the server program there is nothing to start: the start option is off.
    const bool serverPresent = serverProgramPresent(services);
    if (!serverPresent) {
        ui.Check1->setChecked(false);
        ui.Check1->setEnabled(false);
    }

    // 7 and 8. Every field gets its stored text, or its default when nothing is stored.
    auto fillText = [&](const char* valueName) {
        const TextField& field = textField(QString::fromLatin1(valueName));
        QLineEdit* edit = ui.*field.edit;
        edit->setText(orDefault(readSetting(services, field.valueName), field.defaultText));
        edit->setCursorPosition(0);  // a long text shows its beginning
    };
    fillText("scripts");
    fillText("rcon");
    fillText("site");
    fillText("hostname");
    fillText("players");
    // The disabled box stays unticked: it shows that no server will be started. The stored
    // option is left as it is for the day the server program is back. A stored text other
    // than "0" or "1" is taken as the default, ticked.
    const QString startOption = readSetting(services, kStartOptionValue);
    if (serverPresent) ui.Check1->setChecked(startOption != QStringLiteral("0"));
    ui.Combo1->setEditText(orDefault(readSetting(services, kConnectionValue), kLocalNetwork));
    fillText("npc");
    fillText("or");
    fillText("ir");
    fillText("wr");
    fillText("sd");
    fillText("sr");

    // 9. One instance at a time.
    if (!services.instanceLock.acquire()) {
        showMessage(services, &form.window,
                    QStringLiteral("Программа уже запущена! Возможно, свёрнута в трей."),
                    platform::MessageIcon::Warning);
        services.programEnd.endNow();
        return StartupResult::Ended;
    }

    // 10. The mode list.
    if (!startupLoadModeList(form, services)) return StartupResult::Ended;

    return StartupResult::Shown;
}

void storeStartOption(const MainForm& form, Services& services) {
    writeSetting(services, kStartOptionValue,
                 form.ui.Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void storeConnectionType(const MainForm& form, Services& services) {
    writeSetting(services, kConnectionValue, form.ui.Combo1->currentText());
}

}  // namespace corvanel
