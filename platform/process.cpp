// Linux backend of the process facilities. A Windows executable is run through Wine; the
// server of a folder is found by scanning /proc, and asked to close with SIGTERM.

#include "process.h"

#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace platform {
namespace fs = std::filesystem;

namespace {

// How many leading command-line arguments may name the server: the program itself, or the
// file an interpreter or Wine (through its loader and preloader) was given.
constexpr size_t kServerArgumentsToCheck = 4;

bool isWindowsExecutable(const fs::path& program) {
    const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char magic[2] = {};
    ssize_t got;
    do {
        got = ::read(fd, magic, sizeof magic);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    return got == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

// The first executable file called `name` in a folder of PATH. Empty entries (the current
// folder) are skipped on purpose: the caller's current folder is no place to look for Wine.
std::optional<fs::path> findOnPath(std::string_view name) {
    const char* pathVariable = std::getenv("PATH");
    std::string_view folders =
        pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
        if (folder.empty()) continue;
        fs::path candidate = fs::path(folder) / name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Everything the started process needs, prepared before forking: between fork and exec only
// async-signal-safe calls may run, so nothing there allocates.
struct LaunchPlan {
    std::vector<std::string> argumentText;
    std::vector<char*> argv;
    std::string workingFolder;
};

[[noreturn]] void reportErrorAndExit(int errorFd, int error) {
    ssize_t written;
    do {
        written = ::write(errorFd, &error, sizeof error);
    } while (written < 0 && errno == EINTR);
    ::_exit(127);
}

void closeInheritedDescriptors(int keptFd) {
    // Descriptors the caller forgot to mark close-on-exec (a lock file, a socket) must not
    // stay open for the lifetime of the server.
    const unsigned kept = static_cast<unsigned>(keptFd);
    const bool belowClosed = kept == 3 || ::close_range(3, kept - 1, 0) == 0;
    if (belowClosed && ::close_range(kept + 1, UINT_MAX, 0) == 0) return;
    struct rlimit limit {};
    int highest = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        highest = static_cast<int>(limit.rlim_cur);
    }
    for (int fd = 3; fd < highest; ++fd) {
        if (fd != keptFd) ::close(fd);
    }
}

// Runs in the grandchild: becomes the started program or reports why it could not.
[[noreturn]] void execPlan(const LaunchPlan& plan, int errorFd) {
    // Keep the error pipe clear of the standard descriptors replaced below.
    if (errorFd <= STDERR_FILENO) {
        const int moved = ::fcntl(errorFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (moved < 0) ::_exit(127);
        errorFd = moved;
    }

    // Signal dispositions and the mask survive exec; the program starts with the defaults,
    // so a caller that ignores or blocks SIGTERM does not make the server unclosable.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigemptyset(&byDefault.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &byDefault, nullptr);

    if (::chdir(plan.workingFolder.c_str()) != 0) reportErrorAndExit(errorFd, errno);

    const int nullFd = ::open("/dev/null", O_RDWR);
    if (nullFd < 0) reportErrorAndExit(errorFd, errno);
    for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard) {
        if (::dup2(nullFd, standard) < 0) reportErrorAndExit(errorFd, errno);
    }
    closeInheritedDescriptors(errorFd);

    ::execv(plan.argv[0], plan.argv.data());
    reportErrorAndExit(errorFd, errno);
}

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

// Splits NUL-separated /proc text (cmdline, environ) into its entries.
std::vector<std::string> splitAtNul(const std::string& text, size_t limit) {
    std::vector<std::string> entries;
    size_t start = 0;
    while (start < text.size() && entries.size() < limit) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        entries.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

std::optional<std::string> environmentValue(const fs::path& processFolder, std::string_view name) {
    const std::optional<std::string> environment = readFile(processFolder / "environ");
    if (!environment) return std::nullopt;
    for (const std::string& entry : splitAtNul(*environment, SIZE_MAX)) {
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=') {
            return entry.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

bool isWindowsDrivePath(std::string_view argument) {
    return argument.size() > 3 && std::isalpha(static_cast<unsigned char>(argument[0])) &&
           argument[1] == ':' && (argument[2] == '\\' || argument[2] == '/');
}

// A program started by another Windows program under Wine shows its Windows path
// ("C:\samp\samp-server.exe"); the drive maps to a folder through the Wine prefix of that
// process ($WINEPREFIX, or ~/.wine), as Wine itself maps it.
std::optional<fs::path> unixPathOfWindowsPath(const fs::path& processFolder,
                                              std::string_view argument) {
    std::optional<std::string> prefix = environmentValue(processFolder, "WINEPREFIX");
    if (!prefix || prefix->empty()) {
        const std::optional<std::string> home = environmentValue(processFolder, "HOME");
        if (!home || home->empty()) return std::nullopt;
        prefix = *home + "/.wine";
    }
    std::string drive(1, static_cast<char>(std::tolower(static_cast<unsigned char>(argument[0]))));
    drive += ':';
    std::string rest(argument.substr(3));
    for (char& c : rest) {
        if (c == '\\') c = '/';
    }
    return fs::path(*prefix) / "dosdevices" / drive / rest;
}

bool runsServer(const fs::path& processFolder, const FileIdentity& server) {
    if (identityOf(processFolder / "exe") == server) return true;

    const std::optional<std::string> commandLine = readFile(processFolder / "cmdline");
    if (!commandLine) return false;
    for (const std::string& argument : splitAtNul(*commandLine, kServerArgumentsToCheck)) {
        if (argument.empty()) continue;
        std::optional<fs::path> named;
        if (argument.front() == '/') {
            named = fs::path(argument);
        } else if (isWindowsDrivePath(argument)) {
            named = unixPathOfWindowsPath(processFolder, argument);
        } else {
            // Relative to the folder that process runs in, reached through its cwd link.
            named = processFolder / "cwd" / argument;
        }
        if (named && identityOf(*named) == server) return true;
    }
    return false;
}

std::optional<pid_t> processIdOf(const char* name) {
    if (*name == '\0') return std::nullopt;
    long value = 0;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return std::nullopt;
        value = value * 10 + (*c - '0');
        if (value > INT_MAX) return std::nullopt;
    }
    return static_cast<pid_t>(value);
}

}  // namespace

bool startProgram(const fs::path& program, const std::vector<std::string>& args,
                  const fs::path& workingFolder, WindowStyle /*style: no window system here*/) {
    // Resolved now: the child changes folder before exec.
    std::error_code ec;
    const fs::path absoluteProgram = fs::absolute(program, ec);
    if (ec) return false;

    LaunchPlan plan;
    if (isWindowsExecutable(absoluteProgram)) {
        const std::optional<fs::path> wine = findOnPath("wine");
        if (!wine) return false;
        plan.argumentText.push_back(wine->string());
    }
    plan.argumentText.push_back(absoluteProgram.string());
    plan.argumentText.insert(plan.argumentText.end(), args.begin(), args.end());
    for (std::string& argument : plan.argumentText) plan.argv.push_back(argument.data());
    plan.argv.push_back(nullptr);
    plan.workingFolder = workingFolder.empty() ? std::string(".") : workingFolder.string();

    // The grandchild writes errno here when it cannot become the program; a successful exec
    // closes the pipe, so an empty read means the program runs.
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return false;

    const pid_t intermediate = ::fork();
    if (intermediate < 0) {
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return false;
    }
    if (intermediate == 0) {
        // A new session detaches the program from the caller's terminal and process group;
        // the intermediate exits at once, so the program is adopted and never a zombie here.
        ::close(errorPipe[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) reportErrorAndExit(errorPipe[1], errno);
        if (grandchild > 0) ::_exit(0);
        execPlan(plan, errorPipe[1]);
    }

    ::close(errorPipe[1]);
    while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }
    int childError = 0;
    ssize_t got;
    do {
        got = ::read(errorPipe[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    return got == 0;
}

int requestCloseOfServer(const fs::path& serverExecutable) {
    const std::optional<FileIdentity> server = identityOf(serverExecutable);
    if (!server) return 0;

    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) return 0;
    const pid_t self = ::getpid();
    int requested = 0;
    while (const dirent* entry = ::readdir(processes)) {
        const std::optional<pid_t> pid = processIdOf(entry->d_name);
        if (!pid || *pid == self) continue;
        // A process that ends meanwhile, or that belongs to someone we may not inspect,
        // simply does not match.
        if (!runsServer(fs::path("/proc") / entry->d_name, *server)) continue;
        if (::kill(*pid, SIGTERM) == 0) ++requested;
    }
    ::closedir(processes);
    return requested;
}

}  // namespace platform
