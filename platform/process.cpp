// Linux backend of the process facilities. A Windows executable is run through Wine; the
// server of a folder is found by scanning /proc, and asked to close with a signal: SIGTERM
// for a native server, SIGINT for a Windows one (Wine turns it into the console Ctrl event
// that runs the program's close handler).

#include "process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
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
    std::vector<std::string> environmentText;
    std::vector<char*> environment;
    std::string workingFolder;
};

// What the forked processes tell the caller through the report pipe: the started program's
// process id, or errno of the step that failed. One message is far below PIPE_BUF, so the
// messages of the two processes never interleave.
struct LaunchReport {
    enum Kind : int { ProcessId = 1, Error = 2 };
    int kind;
    int value;
};

void report(int reportFd, LaunchReport message) {
    ssize_t written;
    do {
        written = ::write(reportFd, &message, sizeof message);
    } while (written < 0 && errno == EINTR);
}

[[noreturn]] void reportErrorAndExit(int reportFd, int error) {
    report(reportFd, {LaunchReport::Error, error});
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

    ::execve(plan.argv[0], plan.argv.data(), plan.environment.data());
    reportErrorAndExit(errorFd, errno);
}

// ---- Finding the server of a folder ----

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

// Reads a /proc file (their size shows as 0, so read to the end), at most `limit` bytes.
std::optional<std::string> readProcFile(const fs::path& path, size_t limit = 64 * 1024) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    while (text.size() < limit) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

std::optional<std::string> readLink(const fs::path& path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return std::nullopt;
    return std::string(target, static_cast<size_t>(length));
}

// Splits NUL-separated /proc text (cmdline, environ) into its entries.
std::vector<std::string> splitAtNul(const std::string& text, size_t limit = SIZE_MAX) {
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
    const std::optional<std::string> environment = readProcFile(processFolder / "environ", 1 << 20);
    if (!environment) return std::nullopt;
    for (const std::string& entry : splitAtNul(*environment)) {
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

// The path a command-line argument names, seen from the process: absolute, a Windows drive
// path under Wine, or relative to that process's working folder.
std::optional<fs::path> pathOfArgument(const fs::path& processFolder, const std::string& argument,
                                       bool windowsPaths) {
    if (argument.empty()) return std::nullopt;
    if (argument.front() == '/') return fs::path(argument);
    if (windowsPaths && isWindowsDrivePath(argument)) {
        return unixPathOfWindowsPath(processFolder, argument);
    }
    return processFolder / "cwd" / argument;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The interpreter line of a script: "#!/bin/sh -e" gives {"/bin/sh", "-e"}.
struct InterpreterLine {
    std::string interpreter;
    std::string argument;  // empty when the line has none
};

std::optional<InterpreterLine> interpreterLineOf(const fs::path& program) {
    const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    char head[256];
    ssize_t got;
    do {
        got = ::read(fd, head, sizeof head);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got < 2 || head[0] != '#' || head[1] != '!') return std::nullopt;
    std::string_view line(head + 2, static_cast<size_t>(got) - 2);
    line = line.substr(0, line.find('\n'));
    // The kernel's split: the interpreter up to the first blank, the rest as one argument.
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && (isBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty()) return std::nullopt;
    size_t blank = 0;
    while (blank < line.size() && !isBlank(line[blank])) ++blank;
    InterpreterLine result{std::string(line.substr(0, blank)), {}};
    line.remove_prefix(blank);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    result.argument = std::string(line);
    return result;
}

std::string_view fileNameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isWineLoader(std::string_view executable) {
    // wine, wine64, wine-preloader, wine64-preloader: the processes Wine runs a program in.
    return fileNameOf(executable).starts_with("wine");
}

// Where the server program lies and how it is run, worked out once per scan.
struct ServerPlace {
    FileIdentity folder;
    std::string name;
    std::optional<FileIdentity> file;
    std::optional<InterpreterLine> interpreterLine;
    std::optional<FileIdentity> interpreter;
};

std::optional<ServerPlace> placeOf(const fs::path& serverProgram) {
    const std::optional<FileIdentity> folder =
        identityOf(serverProgram.has_parent_path() ? serverProgram.parent_path() : fs::path("."));
    if (!folder || !serverProgram.has_filename()) return std::nullopt;
    ServerPlace place{
        *folder, serverProgram.filename().string(), identityOf(serverProgram), {}, {}};
    place.interpreterLine = interpreterLineOf(serverProgram);
    if (place.interpreterLine) place.interpreter = identityOf(place.interpreterLine->interpreter);
    return place;
}

// True when `path` is the server program at its path in the folder: the folder itself (by
// identity, so another spelling of the folder counts) and the program's name in it.
bool isServerPath(const std::optional<fs::path>& path, const ServerPlace& place, bool anyCase) {
    if (!path || !path->has_filename()) return false;
    const std::string name = path->filename().string();
    if (anyCase ? !equalIgnoringCase(name, place.name) : name != place.name) return false;
    return identityOf(path->parent_path()) == place.folder;
}

enum class Match { None, Native, ThroughWine };

Match matchServer(const fs::path& processFolder, const ServerPlace& place) {
    std::optional<std::string> executable = readLink(processFolder / "exe");
    if (!executable) return Match::None;
    const std::optional<std::string> commandLine = readProcFile(processFolder / "cmdline");
    if (!commandLine) return Match::None;
    const std::vector<std::string> arguments = splitAtNul(*commandLine, 4);
    if (arguments.empty()) return Match::None;
    const std::optional<FileIdentity> running = identityOf(processFolder / "exe");

    // A native program: the name it was started by, when that name leads to the very file it
    // runs (a symbolic link to a shared binary shows the binary's own path as the running
    // program, the link's folder only in the name); otherwise the path of the running file.
    // A program replaced on disk while it runs is still the server that runs there.
    const std::optional<fs::path> startedAs = pathOfArgument(processFolder, arguments[0], false);
    if (running && startedAs && identityOf(*startedAs) == running) {
        if (isServerPath(startedAs, place, false)) return Match::Native;
        if (running == place.file) return Match::None;
    } else {
        constexpr std::string_view kDeleted = " (deleted)";
        if (executable->ends_with(kDeleted))
            executable->resize(executable->size() - kDeleted.size());
        if (isServerPath(fs::path(*executable), place, false)) return Match::Native;
    }

    // Wine shows the Windows program in the place of its own name.
    if (isWineLoader(*executable)) {
        return isServerPath(pathOfArgument(processFolder, arguments[0], true), place, true)
                   ? Match::ThroughWine
                   : Match::None;
    }
    // A script run by its interpreter: the kernel passes the interpreter line's argument, if
    // any, then the script. "#!/usr/bin/env NAME" ends in NAME run with the script.
    if (!place.interpreterLine || arguments.size() < 2) return Match::None;
    const InterpreterLine& line = *place.interpreterLine;
    size_t position = 1;
    if (fileNameOf(line.interpreter) == "env" && !line.argument.empty()) {
        if (fileNameOf(arguments[0]) != fileNameOf(line.argument)) return Match::None;
    } else {
        if (!running || running != place.interpreter) return Match::None;
        if (!line.argument.empty() && arguments[1] == line.argument) position = 2;
    }
    if (position >= arguments.size()) return Match::None;
    return isServerPath(pathOfArgument(processFolder, arguments[position], false), place, false)
               ? Match::Native
               : Match::None;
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

// The process's state letter and its start in clock ticks since boot, from /proc/PID/stat.
struct ProcessStat {
    char state;
    unsigned long long startTicks;
};

std::optional<ProcessStat> statOf(pid_t pid) {
    const std::optional<std::string> stat =
        readProcFile("/proc/" + std::to_string(pid) + "/stat", 4096);
    if (!stat) return std::nullopt;
    // The command name in parentheses may hold blanks and ')': the fields follow the last ')'.
    const size_t nameEnd = stat->rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    const char* field = stat->c_str() + nameEnd + 1;
    ProcessStat result{};
    // Fields after the name: 3 state ... 22 starttime.
    for (int number = 3; number <= 22; ++number) {
        while (*field == ' ') ++field;
        if (*field == '\0') return std::nullopt;
        if (number == 3) result.state = *field;
        if (number == 22) result.startTicks = std::strtoull(field, nullptr, 10);
        while (*field != ' ' && *field != '\0') ++field;
    }
    return result;
}

// When the machine started, read once: every start time of this process is counted from
// the same moment, so a process's time compares equal with itself.
std::chrono::system_clock::time_point bootTime() {
    static const std::chrono::system_clock::time_point boot = [] {
        const std::optional<std::string> stat = readProcFile("/proc/stat", 1 << 20);
        long long seconds = 0;
        if (stat) {
            const size_t at = stat->find("\nbtime ");
            if (at != std::string::npos) seconds = std::atoll(stat->c_str() + at + 7);
        }
        return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
    }();
    return boot;
}

std::chrono::system_clock::time_point startTimeOf(const ProcessStat& stat) {
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100;
    const auto sinceBoot = std::chrono::microseconds(static_cast<long long>(
        stat.startTicks * 1000000ULL / static_cast<unsigned long long>(ticksPerSecond)));
    return bootTime() + std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceBoot);
}

bool isAlive(const ProcessStat& stat) { return stat.state != 'Z' && stat.state != 'X'; }

// ---- Starting ----

bool isExecutableFile(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// A locale whose Windows ANSI code page is windows-1251, for Wine to take its code page
// from: the first one this machine has.
std::string cyrillicLocale() {
    static const std::string chosen = [] {
        for (const char* name : {"ru_RU.UTF-8", "ru_RU.utf8", "uk_UA.UTF-8", "be_BY.UTF-8",
                                 "bg_BG.UTF-8", "ru_RU.CP1251"}) {
            if (const locale_t probe = ::newlocale(LC_ALL_MASK, name, nullptr)) {
                ::freelocale(probe);
                return std::string(name);
            }
        }
        // None installed: Wine falls back to its default code page whatever is named here.
        return std::string("ru_RU.UTF-8");
    }();
    return chosen;
}

// The caller's environment with the locale of a Windows program set: LC_ALL decides, the
// other locale variables are dropped so nothing contradicts it.
std::vector<std::string> wineEnvironment() {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("LC_") || text.starts_with("LANG=")) continue;
        result.emplace_back(text);
    }
    result.push_back("LC_ALL=" + cyrillicLocale());
    return result;
}

}  // namespace

StartProblem startProblemOf(const fs::path& program) {
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0) return StartProblem::Missing;
    if (!S_ISREG(st.st_mode)) return StartProblem::NotAFile;
    if (isWindowsExecutable(program)) {
        return findOnPath("wine") ? StartProblem::None : StartProblem::WineMissing;
    }
    if (::access(program.c_str(), X_OK) != 0) return StartProblem::NotExecutable;
    if (const std::optional<InterpreterLine> line = interpreterLineOf(program)) {
        return isExecutableFile(line->interpreter) ? StartProblem::None
                                                   : StartProblem::InterpreterMissing;
    }
    const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return StartProblem::NotExecutable;
    char magic[4] = {};
    ssize_t got;
    do {
        got = ::read(fd, magic, sizeof magic);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    const bool elf = got == 4 && std::memcmp(magic,
                                             "\x7f"
                                             "ELF",
                                             4) == 0;
    return elf ? StartProblem::None : StartProblem::UnknownFormat;
}

StartedProgram startProgram(const fs::path& program, const std::vector<std::string>& args,
                            const fs::path& workingFolder,
                            WindowStyle /*style: no window system here*/) {
    // Resolved now: the child changes folder before exec.
    std::error_code ec;
    const fs::path absoluteProgram = fs::absolute(program, ec);
    if (ec) return {-1, ec.value()};

    LaunchPlan plan;
    const bool throughWine = isWindowsExecutable(absoluteProgram);
    if (throughWine) {
        const std::optional<fs::path> wine = findOnPath("wine");
        if (!wine) return {-1, ENOENT};
        plan.argumentText.push_back(wine->string());
        plan.environmentText = wineEnvironment();
    } else {
        for (char** entry = environ; *entry != nullptr; ++entry)
            plan.environmentText.emplace_back(*entry);
    }
    plan.argumentText.push_back(absoluteProgram.string());
    plan.argumentText.insert(plan.argumentText.end(), args.begin(), args.end());
    for (std::string& argument : plan.argumentText) plan.argv.push_back(argument.data());
    plan.argv.push_back(nullptr);
    for (std::string& entry : plan.environmentText) plan.environment.push_back(entry.data());
    plan.environment.push_back(nullptr);
    plan.workingFolder = workingFolder.empty() ? std::string(".") : workingFolder.string();

    // The intermediate reports the program's process id, the grandchild errno when it cannot
    // become the program; a successful exec closes the pipe.
    int reportPipe[2];
    if (::pipe2(reportPipe, O_CLOEXEC) != 0) return {-1, errno};

    const pid_t intermediate = ::fork();
    if (intermediate < 0) {
        const int error = errno;
        ::close(reportPipe[0]);
        ::close(reportPipe[1]);
        return {-1, error};
    }
    if (intermediate == 0) {
        // A new session detaches the program from the caller's terminal and process group;
        // the intermediate exits at once, so the program is adopted and never a zombie here.
        ::close(reportPipe[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) reportErrorAndExit(reportPipe[1], errno);
        if (grandchild > 0) {
            report(reportPipe[1], {LaunchReport::ProcessId, grandchild});
            ::_exit(0);
        }
        execPlan(plan, reportPipe[1]);
    }

    ::close(reportPipe[1]);
    while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }
    StartedProgram result;
    bool failed = false;
    for (;;) {
        LaunchReport message{};
        ssize_t got;
        do {
            got = ::read(reportPipe[0], &message, sizeof message);
        } while (got < 0 && errno == EINTR);
        if (got != static_cast<ssize_t>(sizeof message)) break;
        if (message.kind == LaunchReport::ProcessId) result.pid = message.value;
        if (message.kind == LaunchReport::Error) {
            failed = true;
            result.error = message.value;
        }
    }
    ::close(reportPipe[0]);
    if (failed || result.pid <= 0) {
        if (result.error == 0) result.error = ECHILD;
        result.pid = -1;
        return result;
    }
    result.throughWine = throughWine;
    if (const std::optional<ProcessStat> stat = statOf(result.pid); stat && isAlive(*stat)) {
        result.started = startTimeOf(*stat);
    }
    return result;
}

fs::path serverProgramOf(const fs::path& folder) {
    const fs::path windowsBuild = folder / "samp-server.exe";
    const fs::path linuxBuild = folder / "samp03svr";
    struct stat st {};
    if (::stat(windowsBuild.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return windowsBuild;
    if (::stat(linuxBuild.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return linuxBuild;
    return windowsBuild;
}

std::vector<ServerProcess> findProcessesOf(const fs::path& serverProgram) {
    std::vector<ServerProcess> found;
    const std::optional<ServerPlace> place = placeOf(serverProgram);
    if (!place) return found;

    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) return found;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(processes)) {
        const std::optional<pid_t> pid = processIdOf(entry->d_name);
        if (!pid || *pid == self) continue;
        // A process that ends meanwhile, or that belongs to someone we may not inspect,
        // simply does not match.
        const Match match = matchServer(fs::path("/proc") / entry->d_name, *place);
        if (match == Match::None) continue;
        const std::optional<ProcessStat> stat = statOf(*pid);
        if (!stat || !isAlive(*stat)) continue;
        found.push_back({*pid, match == Match::ThroughWine, startTimeOf(*stat)});
    }
    ::closedir(processes);
    return found;
}

std::vector<ServerProcess> findServerProcesses(const fs::path& folder) {
    return findProcessesOf(serverProgramOf(folder));
}

bool isRunning(const ServerProcess& process) {
    const std::optional<ProcessStat> stat = statOf(process.pid);
    return stat && isAlive(*stat) && startTimeOf(*stat) == process.started;
}

bool requestClose(const ServerProcess& process, CloseRequest how) {
    if (!isRunning(process)) return false;
    int signal = SIGKILL;
    switch (how) {
        case CloseRequest::Polite:
            signal = process.throughWine ? SIGINT : SIGTERM;
            break;
        case CloseRequest::Firm:
            signal = process.throughWine ? SIGTERM : SIGKILL;
            break;
        case CloseRequest::Kill:
            break;
    }
    return ::kill(process.pid, signal) == 0;
}

int openExitNotifier(const ServerProcess& process) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0));
    if (fd < 0) return -1;
    // Opened after the check of its start time could name a newer process of the same id.
    if (!isRunning(process)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<ServerProcess> requestCloseOfServer(const fs::path& serverProgram) {
    std::vector<ServerProcess> asked;
    for (const ServerProcess& process : findProcessesOf(serverProgram)) {
        if (requestClose(process, CloseRequest::Polite)) asked.push_back(process);
    }
    return asked;
}

}  // namespace platform
