/*
 * Implements the desktop's service interfaces. Ending happens at once through _Exit, choosing
 * files and folders goes through Qt's dialogs, and every process call is forwarded unchanged to
 * the platform function of the same name. URLs are opened through QDesktopServices. Only the file
 * chooser keeps state between calls: the folder of the file chosen last.
 */
#include "desktop_services.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <cstdlib>

namespace corvanel {

void ExitProgramEnd::endNow() {
    // At once, without unwinding: no window is unloaded and nothing more is stored, so a
    // fatal message is the program's last act.
    std::_Exit(0);
}

QString DialogFileChooser::chooseFileToOpen(QWidget* parent, const QString& title,
                                            const QString& filterName, const QString& pattern) {
    // The home folder is used on the first call, and also when the remembered folder has since
    // been removed or is no longer a directory.
    const QString startFolder =
        lastFolder_.isEmpty() || !QFileInfo(lastFolder_).isDir() ? QDir::homePath() : lastFolder_;
    const QString chosen = QFileDialog::getOpenFileName(
        parent, title, startFolder, QStringLiteral("%1 (%2)").arg(filterName, pattern));
    // A cancelled dialog returns an empty string and leaves the remembered folder unchanged.
    if (!chosen.isEmpty()) lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

std::optional<std::filesystem::path> DialogFolderChooser::chooseFolder(
    const QString& title, const std::filesystem::path& startFolder) {
    const QString chosen = QFileDialog::getExistingDirectory(
        nullptr, title, QFile::decodeName(QByteArray::fromStdString(startFolder.native())));
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(QFile::encodeName(chosen).toStdString());
}

platform::StartedProgram PlatformProcesses::startProgram(const std::filesystem::path& program,
                                                         const std::vector<std::string>& args,
                                                         const std::filesystem::path& workingFolder,
                                                         platform::WindowStyle style) {
    // Forwarding keeps the Processes interface replaceable while adding no behaviour of its own.
    return platform::startProgram(program, args, workingFolder, style);
}

platform::StartProblem PlatformProcesses::startProblemOf(const std::filesystem::path& program) {
    return platform::startProblemOf(program);
}

std::vector<platform::ServerProcess> PlatformProcesses::requestCloseOfServer(
    const std::filesystem::path& serverProgram) {
    return platform::requestCloseOfServer(serverProgram);
}

std::vector<platform::ServerProcess> PlatformProcesses::findProcessesOf(
    const std::filesystem::path& serverProgram) {
    return platform::findProcessesOf(serverProgram);
}

bool PlatformProcesses::requestClose(const platform::ServerProcess& process,
                                     platform::CloseRequest how) {
    return platform::requestClose(process, how);
}

bool PlatformProcesses::isRunning(const platform::ServerProcess& process) {
    return platform::isRunning(process);
}

int PlatformProcesses::openExitNotifier(const platform::ServerProcess& process) {
    return platform::openExitNotifier(process);
}

// Returns false when the desktop finds nothing to open the address with.
bool DesktopUrlOpener::openUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

}  // namespace corvanel
