#include "desktop_services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include <cstdlib>

namespace corvanel {

void ExitProgramEnd::endNow() {
    // At once, like the old program's End: no window is unloaded, nothing more is stored.
    std::_Exit(0);
}

QString DialogFileChooser::chooseFileToOpen(QWidget* parent, const QString& title,
                                            const QString& filterName, const QString& pattern) {
    return QFileDialog::getOpenFileName(parent, title, QString(),
                                        QStringLiteral("%1 (%2)").arg(filterName, pattern));
}

platform::StartedProgram PlatformProcesses::startProgram(const std::filesystem::path& program,
                                                         const std::vector<std::string>& args,
                                                         const std::filesystem::path& workingFolder,
                                                         platform::WindowStyle style) {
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

bool DesktopUrlOpener::openUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

}  // namespace corvanel
