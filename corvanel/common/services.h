#pragma once
// Everything a handler of corvanel reaches outside its own window comes through this set
// of services: main() builds the real one, tests build one with fakes where a real thing
// cannot be used (a message box that answers at once, a file chooser that returns a given
// path, an end of the program that only records).

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"

class QWidget;

namespace platform {
class MessageBoxes;
class Registry;
class SingleInstanceLock;
}  // namespace platform

namespace corvanel {

// Ends the program at once: no unload handling runs, no window is closed first.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    virtual void endNow() = 0;
};

// The file-open dialog. Gives the chosen file's full path, or an empty text on cancel.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual QString chooseFileToOpen(QWidget* parent, const QString& title,
                                     const QString& filterName, const QString& pattern) = 0;
};

// Starting programs, and finding, closing and watching the running game server.
class Processes {
public:
    virtual ~Processes() = default;
    virtual platform::StartedProgram startProgram(const std::filesystem::path& program,
                                                  const std::vector<std::string>& args,
                                                  const std::filesystem::path& workingFolder,
                                                  platform::WindowStyle style) = 0;
    // Why `program` could not be started, found before trying.
    virtual platform::StartProblem startProblemOf(const std::filesystem::path& program) = 0;
    // Asks every running process of the server program to close politely; gives them.
    virtual std::vector<platform::ServerProcess> requestCloseOfServer(
        const std::filesystem::path& serverProgram) = 0;
    virtual std::vector<platform::ServerProcess> findProcessesOf(
        const std::filesystem::path& serverProgram) = 0;
    virtual bool requestClose(const platform::ServerProcess& process,
                              platform::CloseRequest how) = 0;
    virtual bool isRunning(const platform::ServerProcess& process) = 0;
    // A descriptor readable once the process has ended, owned by the caller; -1 where there
    // is none, and the caller notices the end at its next tick.
    virtual int openExitNotifier(const platform::ServerProcess&) { return -1; }
};

// Opens a web address in the user's browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QString& url) = 0;
};

struct Services {
    // The folder of the running program: the game server's folder.
    std::filesystem::path programFolder;
    platform::Registry& registry;
    platform::MessageBoxes& messages;
    ProgramEnd& programEnd;
    FileChooser& fileChooser;
    Processes& processes;
    UrlOpener& urlOpener;
    platform::SingleInstanceLock& instanceLock;
};

}  // namespace corvanel
