#pragma once
// The folder of the running program as it was started: the folder named by argv[0] (or the
// PATH entry the shell found it in), not the folder of a symbolic link's target, so that one
// installed program linked into several server folders serves each of them. Paths are bytes
// as the system gives them (a windows-1251 folder name is not UTF-8); nothing here decodes.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Where `argv0` names the program: with a slash, relative to `currentFolder`; without one,
// the first entry of `searchPath` (a PATH value) that holds an executable file of that name,
// the way execvp looks. The path of the program file itself, lexically normal, not resolved
// through links; nothing when it cannot be told.
std::optional<std::filesystem::path> invokedProgramPath(const std::string& argv0,
                                                        const std::string& searchPath,
                                                        const std::filesystem::path& currentFolder);

// The running program's folder: that of invokedProgramPath() when that file is the running
// executable itself (the same file, followed through links), otherwise the folder of the
// executable the kernel reports (argv[0] is only what the starter chose to pass).
std::filesystem::path runningProgramFolder(const char* argv0);

}  // namespace platform
