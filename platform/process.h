#pragma once
// Process facilities shaped after the Windows calls the programs were designed around:
// starting a program detached in a folder with a window style, and finding, closing and
// watching the running game server of a folder.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// How the started program's window is shown; the values are the Windows show-window codes.
// A windowing backend may honour it; the others ignore it.
enum class WindowStyle { MinimizedNoActivate = 6, Maximized = 3 };

// Why a program cannot be started, found before trying it.
enum class StartProblem {
    None,
    Missing,             // no such file
    NotAFile,            // a folder or a special file
    NotExecutable,       // no execute permission
    UnknownFormat,       // neither a native program nor a script with an interpreter line
    InterpreterMissing,  // the script's interpreter cannot be run
    WineMissing,         // a Windows program, and no `wine` on the PATH
};

StartProblem startProblemOf(const std::filesystem::path& program);

// What a start gave: the started process, or why it did not start.
struct StartedProgram {
    pid_t pid = -1;
    int error = 0;  // errno of the failed step when pid is -1
    bool throughWine = false;
    // When the process started; the epoch when it had already ended by the time start returned.
    std::chrono::system_clock::time_point started{};
    explicit operator bool() const { return pid > 0; }
};

// Starts `program` with `args` in `workingFolder` and returns without waiting for it. The
// program outlives the caller and leaves nothing for the caller to reap. A Windows
// executable runs through Wine, with windows-1251 as its ANSI code page whatever the
// desktop's locale. Fails when the program could not be started (missing, not executable,
// no way to run a Windows executable, working folder missing).
StartedProgram startProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::filesystem::path& workingFolder, WindowStyle style);

// One running process of a folder's game server.
struct ServerProcess {
    pid_t pid;
    bool throughWine;  // a Windows server run through Wine
    std::chrono::system_clock::time_point started;
};

// The server program of `folder`: its samp-server.exe, or its samp03svr (the server's Linux
// build) when it has no samp-server.exe. Names samp-server.exe when it has neither.
std::filesystem::path serverProgramOf(const std::filesystem::path& folder);

// The running processes of the server program `serverProgram`: the processes whose running
// program is that file at that path (the executable itself, or the program an interpreter or
// Wine runs), not those that merely name it (a viewer, an editor, a debugger) and not the
// same file run from another folder. Never the calling process.
std::vector<ServerProcess> findProcessesOf(const std::filesystem::path& serverProgram);

// The running server processes of `folder` (its samp-server.exe, or its samp03svr when it
// has no samp-server.exe), by the same rule the restart uses.
std::vector<ServerProcess> findServerProcesses(const std::filesystem::path& folder);

// How firmly a server process is asked to close.
enum class CloseRequest {
    // As closing its window would: SIGTERM for a native server; a console Ctrl event for a
    // Windows server under Wine, so that its close handler runs.
    Polite,
    // After the polite request went unheeded: SIGTERM under Wine, SIGKILL for a native one.
    Firm,
    // SIGKILL.
    Kill,
};

// Sends the request; false when the process is gone (or was never ours to signal).
bool requestClose(const ServerProcess& process, CloseRequest how);

// Whether that very process still runs (not ended, not a zombie, its id not reused).
bool isRunning(const ServerProcess& process);

// A descriptor that becomes readable when that process has ended (Linux's process file
// descriptor), for the caller to watch and close; -1 when the process is gone or the system
// offers none. Lets a waiting caller act at once instead of at its next poll.
int openExitNotifier(const ServerProcess& process);

// Asks every running process of the server program `serverProgram` to close politely and
// returns them.
std::vector<ServerProcess> requestCloseOfServer(const std::filesystem::path& serverProgram);

}  // namespace platform
