/*
 * Finds the running program's folder by resolving argv[0] like execvp would and accepting that
 * path only when it is the same file as the kernel's /proc/self/exe. Otherwise it falls back to
 * the kernel executable's folder, then to the current folder. Each helper turns a system error
 * into a fallback value instead of failing.
 */
#include "program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace platform {
namespace {

// Only a regular file passes, so a folder with execute permission is skipped during the PATH
// search.
bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::filesystem::path currentFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    // Falls back to "/" when the current folder cannot be read, for example after it was removed.
    return error ? std::filesystem::path("/") : folder;
}

std::filesystem::path kernelExecutable() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe;
}

// Compares device and inode, so a link and its target count as the same file; false if either stat
// fails.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

std::optional<std::filesystem::path> invokedProgramPath(
    const std::string& argv0, const std::string& searchPath,
    const std::filesystem::path& currentFolder) {
    if (argv0.empty()) return std::nullopt;
    if (argv0.find('/') != std::string::npos) {
        const std::filesystem::path named(argv0);
        return (named.is_absolute() ? named : currentFolder / named).lexically_normal();
    }
    // Found through PATH: an empty entry means the current folder, as for execvp.
    std::string_view entries(searchPath);
    while (true) {
        const auto colon = entries.find(':');
        const std::string_view entry = entries.substr(0, colon);
        // With PATH "bin::/usr/bin", argv0 "srv" and current folder /home/x, this tries
        // /home/x/bin/srv, then /home/x/srv, then /usr/bin/srv.
        std::filesystem::path folder = entry.empty() ? currentFolder : std::filesystem::path(entry);
        if (folder.is_relative()) folder = currentFolder / folder;
        const std::filesystem::path candidate = (folder / argv0).lexically_normal();
        if (isExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) break;
        entries.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

std::filesystem::path runningProgramFolder(const char* argv0) {
    const std::filesystem::path executable = kernelExecutable();
    const char* searchPath = std::getenv("PATH");
    const auto invoked = invokedProgramPath(
        argv0 ? argv0 : "", searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin",
        currentFolder());
    // With no kernel path to check against, the invoked path is trusted as it stands.
    if (invoked && (executable.empty() || sameFile(*invoked, executable)))
        return invoked->parent_path();
    if (!executable.empty()) return executable.parent_path();
    return currentFolder();
}

}  // namespace platform
