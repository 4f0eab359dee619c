#include "installation.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "corvanel/catalogue/descriptions.h"
#include "corvanel/catalogue/mode_list_file.h"
#include "corvanel/common/file_error_reason.h"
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
    updateInstallCommands(form);
}

std::filesystem::path nativePath(const QString& text) {
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

// The mode name of a file name part: all but its last four characters. Otherwise the reason
// the file cannot be installed: the part is too short to have them, or the name could not
// stand in mode.txt and description.ini as it is (a line break would split its record, and a
// character outside the ANSI code page would be stored as "?", listing a name that matches no
// file).
struct ModeName {
    QString name;
    QString refusal;  // empty when the name is usable
};

ModeName modeNameOf(const QString& fileName) {
    const QString refused = QStringLiteral("Файл ''%1'' нельзя установить: ").arg(fileName);
    if (fileName.size() < kExtensionLength) {
        return {{},
                refused + QStringLiteral("имя мода — это имя файла без последних четырёх "
                                         "символов, а имя файла короче четырёх символов!")};
    }
    const QString name = fileName.left(fileName.size() - kExtensionLength);
    if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n'))) {
        return {{},
                QStringLiteral("Файл нельзя установить: в его имени есть перенос строки, а имя "
                               "мода должно умещаться в одну строку списка!")};
    }
    if (platform::fromAnsi(platform::toAnsi(name)) != name) {
        return {{},
                refused + QStringLiteral("в имени мода есть символы, которых нет в кодировке "
                                         "windows-1251!")};
    }
    return {name, {}};
}

InstallOutcome failedAt(InstallStep step) { return {step, errno, false}; }

// What the install's message says, by the step it reached.
QString outcomeText(const InstallOutcome& outcome, const QString& fileName,
                    const QString& modeName) {
    const QString reason = fileErrorReason(outcome.error);
    switch (outcome.reached) {
        case InstallStep::Lock:
            return QStringLiteral("Не удалось установить мод ''%1'': %2. Ничего не изменено!")
                .arg(modeName, reason);
        case InstallStep::Copy:
            return QStringLiteral(
                       "Не удалось скопировать файл ''%1'' в папку ''gamemodes'': %2. Мод не "
                       "установлен!")
                .arg(fileName, reason);
        case InstallStep::ModeList:
            return QStringLiteral(
                       "Файл ''%1'' скопирован в папку ''gamemodes'', но мод ''%2'' не удалось "
                       "добавить в список ''mode.txt'': %3. Описание не записано!")
                .arg(fileName, modeName, reason);
        case InstallStep::Description:
            return QStringLiteral(
                       "Мод ''%1'' добавлен в список, но не удалось сохранить описание к моду в "
                       "''description.ini'': %2!")
                .arg(modeName, reason);
        case InstallStep::Done:
            break;
    }
    if (outcome.alreadyListed) {
        return QStringLiteral("Мод ''%1'' уже есть в списке: его файл успешно обновлён!")
            .arg(modeName);
    }
    return QStringLiteral("Мод ''%1'' успешно добавлен в список!").arg(modeName);
}

}  // namespace

void chooseModeFile(const MainForm& form, Services& services) {
    const QString path = services.fileChooser.chooseFileToOpen(
        &form.window, QStringLiteral("Открыть AMX-файл..."), QStringLiteral("Файлы модов GTA-SAMP"),
        QStringLiteral("*.amx"));
    if (path.isEmpty()) return;

    const QString fileName = QFileInfo(path).fileName();
    const ModeName modeName = modeNameOf(fileName);
    if (!modeName.refusal.isEmpty()) {
        // The choice is dropped whole and the install commands go off, so that no install
        // can pair this file with the name of an earlier choice.
        setChosenPath(form, QString());
        form.ui.File2->clear();
        form.ui.Label12->clear();
        showMessage(services, &form.window, modeName.refusal, platform::MessageIcon::Warning);
        return;
    }
    setChosenPath(form, path);
    form.ui.File2->setText(fileName);
    form.ui.Label12->setText(modeName.name);
}

void updateInstallCommands(const MainForm& form) {
    const bool chosen = !form.ui.Label11->text().isEmpty();
    form.ui.Command7->setEnabled(chosen);
    form.ui.mode_install->setEnabled(chosen);
}

InstallOutcome installModeFiles(Services& services, const std::filesystem::path& source,
                                const QString& fileName, const QString& modeName) {
    // Another program writing this folder's mode.txt or description.ini waits until the
    // record and the description are both in place.
    const platform::FolderWriteLock lock(services.programFolder);
    if (!lock.held()) return failedAt(InstallStep::Lock);

    // A file chosen inside gamemodes is its own target: it stays intact and is registered
    // like any other, so a mode put there by hand can be listed this way.
    const std::filesystem::path target =
        services.programFolder / kGameModesFolder / nativePath(fileName);
    platform::removeLeftoverTemporaries(target);
    if (!platform::copyFile(source, target)) return failedAt(InstallStep::Copy);

    // The record goes after what the file holds now; a name listed already gets none.
    const std::filesystem::path modeList = programFile(services, kModeList);
    std::string listed;
    if (std::optional<std::string> bytes = platform::readFile(modeList)) {
        listed = std::move(*bytes);
    } else if (errno != ENOENT) {
        return failedAt(InstallStep::ModeList);  // there, but not readable as a text file
    }
    const QStringList lines = decodeModeListLines(listed);
    InstallOutcome outcome;
    outcome.alreadyListed = lines.size() > 1 && lines.indexOf(modeName, 1) >= 1;
    if (!outcome.alreadyListed &&
        !platform::appendToFile(modeList, platform::toAnsiString(modeListRecord(listed, modeName)),
                                0644)) {
        return failedAt(InstallStep::ModeList);
    }

    // The operator's own description stays; the placeholder goes only where there is none.
    const QString key = QStringLiteral("desc");
    if (readIniString(modeName, key, programFile(services, kDescriptions), QString()).isEmpty() &&
        !writeDescription(services, modeName, key, QStringLiteral("нет описания"))) {
        return failedAt(InstallStep::Description);
    }
    return outcome;
}

void installMode(const MainForm& form, Services& services) {
    const QString source = form.ui.Label11->text();
    const QString fileName = form.ui.File2->text();
    const QString modeName = form.ui.Label12->text();
    if (source.isEmpty()) return;

    const InstallOutcome outcome =
        installModeFiles(services, nativePath(source), fileName, modeName);
    showMessage(services, &form.window, outcomeText(outcome, fileName, modeName),
                outcome.reached == InstallStep::Done ? platform::MessageIcon::Information
                                                     : platform::MessageIcon::Critical);
}

}  // namespace corvanel
