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

bool PlatformProcesses::startProgram(const std::filesystem::path& program,
                                     const std::vector<std::string>& args,
                                     const std::filesystem::path& workingFolder,
                                     platform::WindowStyle style) {
    return platform::startProgram(program, args, workingFolder, style);
}

int PlatformProcesses::requestCloseOfServer(const std::filesystem::path& serverExecutable) {
    return platform::requestCloseOfServer(serverExecutable);
}

bool DesktopUrlOpener::openUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

}  // namespace corvanel
