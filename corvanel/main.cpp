// corvanel: the game-mode manager of a SA-MP server folder.

#include <QApplication>
#include <QFile>

#include <sys/stat.h>

#include "corvanel/common/services.h"
#include "corvanel/settings/server_folder.h"
#include "corvanel/shell/desktop_services.h"
#include "corvanel/shell/main_window.h"
#include "platform/program_folder.h"
#include "platform/qt/command_line.h"
#include "platform/qt/message_boxes.h"
#include "platform/qt/qt_translations.h"
#include "platform/registry.h"
#include "platform/single_instance.h"

namespace {

// Used by both the early help and version answer and the Qt command-line parser, so both show the
// same description.
const QString kDescription = QStringLiteral(
    "Менеджер игровых модов SA-MP сервера: список модов, настройки server.cfg, перезапуск "
    "сервера.\nБез --folder работает в своей папке; установленная в систему программа "
    "спрашивает папку сервера один раз и запоминает её.");

// Adds the single --folder option, which takes a value; both command-line readers get it, so they
// agree on the options.
void addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption(
        QStringLiteral("folder"),
        QStringLiteral("Папка сервера (mode.txt, description.ini, server.cfg, gamemodes) "
                       "вместо папки программы."),
        QStringLiteral("папка")));
}

// A path that cannot be examined, or that exists but is no folder, gives false; stat follows
// symbolic links, so a link to a folder counts as a folder.
bool isFolder(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("corvanel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3a"));
    platform::answerHelpAndVersion(argc, argv, kDescription, addOptions);

    // Where the program was started from, before anything can change the current folder.
    corvanel::FolderStart folderStart;
    // argv[0] is absent when argc is 0, so nullptr is passed then.
    folderStart.ownFolder = platform::runningProgramFolder(argc > 0 ? argv[0] : nullptr);
    folderStart.installed = corvanel::isInstalledProgramFolder(folderStart.ownFolder);
    // Read from the raw arguments before QApplication is built, since QApplication may remove
    // arguments it recognises from argc and argv.
    if (auto folder = platform::rawOptionValue(argc, argv, "folder")) {
        folderStart.folderOption = std::filesystem::path(*folder);
    }

    QApplication app(argc, argv);
    const platform::QtRussianTranslations translations;
    QCommandLineParser parser;
    platform::processCommandLine(parser, kDescription, addOptions);
    // A --folder value that names no existing folder ends the program with status 2 before the
    // registry, services or window are set up.
    if (folderStart.folderOption && !isFolder(*folderStart.folderOption)) {
        platform::printError(QStringLiteral("corvanel: папка «%1» не найдена или недоступна.")
                                 .arg(QFile::decodeName(QByteArray::fromStdString(
                                     folderStart.folderOption->native()))));
        return 2;
    }

    const std::filesystem::path registryFolder = platform::Registry::defaultFolder();
    platform::Registry registry(registryFolder);
    platform::QtMessageBoxes messages;
    corvanel::DialogFolderChooser folderChooser;
    const auto programFolder =
        corvanel::chooseProgramFolder(folderStart, registry, folderChooser, messages);
    if (!programFolder) return 0;  // the operator closed the folder dialog

    corvanel::ExitProgramEnd programEnd;
    corvanel::DialogFileChooser fileChooser;
    corvanel::PlatformProcesses processes;
    corvanel::DesktopUrlOpener urlOpener;
    // The lock file sits in the parent of the registry's folder.
    platform::SingleInstanceLock instanceLock(registryFolder.parent_path() / "instance.lock");
    // Services holds references, so every object named here must outlive it and the window; all
    // are locals of main declared before the window, so the window is destroyed first.
    corvanel::Services services{
        *programFolder, registry,  messages,  programEnd,
        fileChooser,    processes, urlOpener, instanceLock,
    };

    corvanel::MainWindow window(services);
    // When start reports Ended, the window is never shown and the event loop never runs.
    if (window.start() == corvanel::StartupResult::Ended) return 0;
    window.show();
    // The program's exit status is the event loop's.
    return app.exec();
}
