#include "installation.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <optional>

#include "corvanel/catalogue/descriptions.h"
#include "corvanel/catalogue/mode_list_file.h"
#include "corvanel/common/program_files.h"
#include "corvanel/common/program_messages.h"
#include "corvanel/common/services.h"
#include "platform/files.h"
#include "platform/qt/ansi_codepage.h"
#include "ui_Form1.h"

namespace corvanel {
namespace {

// The extension, whatever it is, that the mode name leaves off.
constexpr qsizetype kExtensionLength = 4;

// Label11 has no change signal of its own: every setting goes through here.
void setChosenPath(const MainForm& form, const QString& path) {
    form.ui.Label11->setText(path);
    update_install_commands(form);
}

std::filesystem::path nativePath(const QString& text) {
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

// The mode name of a file name part: all but its last four characters. None when the part
// is too short to have them, or when the name could not stand in mode.txt and
// description.ini as it is: a line break would split its record, and a character outside
// the ANSI code page would be stored as "?", listing a name that matches no file.
std::optional<QString> modeNameOf(const QString& fileName) {
    if (fileName.size() < kExtensionLength) return std::nullopt;
    const QString name = fileName.left(fileName.size() - kExtensionLength);
    if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n'))) return std::nullopt;
    if (platform::fromAnsi(platform::toAnsi(name)) != name) return std::nullopt;
    return name;
}

}  // namespace

void choose_mode_file(const MainForm& form, Services& services) {
    const QString path = services.fileChooser.chooseFileToOpen(
        &form.window, QStringLiteral("Открыть AMX-файл..."), QStringLiteral("Файлы модов GTA-SAMP"),
        QStringLiteral("*.amx"));
    if (path.isEmpty()) return;

    const QString fileName = QFileInfo(path).fileName();
    const std::optional<QString> modeName = modeNameOf(fileName);
    if (!modeName) {
        // The choice is dropped whole and the install commands go off, so that no install
        // can pair this file with the name of an earlier choice.
        setChosenPath(form, QString());
        form.ui.File2->clear();
        form.ui.Label12->clear();
        return;
    }
    setChosenPath(form, path);
    form.ui.File2->setText(fileName);
    form.ui.Label12->setText(*modeName);
}

void update_install_commands(const MainForm& form) {
    const bool chosen = !form.ui.Label11->text().isEmpty();
    form.ui.Command7->setEnabled(chosen);
    form.ui.mode_install->setEnabled(chosen);
}

void install_mode(const MainForm& form, Services& services) {
    const QString source = form.ui.Label11->text();
    const QString fileName = form.ui.File2->text();
    const QString modeName = form.ui.Label12->text();
    if (source.isEmpty()) return;

    // A file chosen inside gamemodes is its own target: it stays intact and is registered
    // like any other, so a mode put there by hand can be listed this way.
    const std::filesystem::path target =
        services.programFolder / kGameModesFolder / nativePath(fileName);
    if (!platform::copyFile(nativePath(source), target)) return;

    if (!platform::appendToFile(programFile(services, kModeList),
                                platform::toAnsiString(modeListRecord(modeName)))) {
        return;
    }
    if (!write_description(services, modeName, QStringLiteral("desc"),
                           QStringLiteral("нет описания"))) {
        return;
    }
    showMessage(services, &form.window,
                QStringLiteral("Мод ''%1'' успешно добавлен в список!").arg(modeName),
                platform::MessageIcon::Information);
}

}  // namespace corvanel
