#pragma once
// Process facilities shaped after the Windows calls the programs were designed around:
// starting a program detached in a folder with a window style, and politely asking the
// running game server of a folder to close.

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// How the started program's window is shown; the values are the Windows show-window codes.
// A windowing backend may honour it; the others ignore it.
enum class WindowStyle { MinimizedNoActivate = 6, Maximized = 3 };

// Starts `program` with `args` in `workingFolder` and returns without waiting for it. The
// program outlives the caller and leaves nothing for the caller to reap. A Windows
// executable runs through the system's Windows compatibility layer where one is needed.
// False when the program could not be started (missing, not executable, no way to run a
// Windows executable, working folder missing).
bool startProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& workingFolder, WindowStyle style);

// Asks every running process of the server executable `serverExecutable` (the file itself,
// however it was started) to close, the way closing its window would. Never asks the calling
// process. Returns how many processes got the request.
int requestCloseOfServer(const std::filesystem::path& serverExecutable);

}  // namespace platform
