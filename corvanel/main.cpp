// corvanel: the game-mode manager of a SA-MP server folder.

#include <QApplication>

#include "corvanel/common/services.h"
#include "corvanel/shell/desktop_services.h"
#include "corvanel/shell/main_window.h"
#include "platform/qt/message_boxes.h"
#include "platform/registry.h"
#include "platform/single_instance.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    const std::filesystem::path registryFolder = platform::Registry::defaultFolder();
    platform::Registry registry(registryFolder);
    platform::QtMessageBoxes messages;
    corvanel::ExitProgramEnd programEnd;
    corvanel::DialogFileChooser fileChooser;
    corvanel::PlatformProcesses processes;
    corvanel::DesktopUrlOpener urlOpener;
    platform::SingleInstanceLock instanceLock(registryFolder.parent_path() / "instance.lock");
    corvanel::Services services{
        QCoreApplication::applicationDirPath().toStdString(),
        registry,
        messages,
        programEnd,
        fileChooser,
        processes,
        urlOpener,
        instanceLock,
    };

    corvanel::MainWindow window(services);
    if (window.start() == corvanel::StartupResult::Ended) return 0;
    window.show();
    return app.exec();
}
