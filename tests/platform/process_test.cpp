// Contract tests of the process facilities with real processes in a temporary folder:
// scripts that record how they were started, and the stand-in game server.

#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/environment_override.h"
#include "tests/support/waiting.h"

#ifndef STANDIN_SERVER_PATH
#error "STANDIN_SERVER_PATH must name the built stand-in server"
#endif

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::WindowStyle;
using testsupport::EnvironmentOverride;
using testsupport::waitUntil;

std::string textOf(const fs::path& file) { return platform::readFile(file).value_or(""); }

// The stream is a temporary, so it is flushed and closed at the end of its statement, before the
// mode is set. Setting the mode explicitly keeps the umask from deciding whether the file is
// executable.
void writeFile(const fs::path& file, const std::string& content, fs::perms mode) {
    std::ofstream(file, std::ios::binary) << content;
    fs::permissions(file, mode);
}

void writeScript(const fs::path& file, const std::string& body) {
    writeFile(file, "#!/bin/sh\n" + body, fs::perms(0755));
}

// Running and not a zombie: a detached process is adopted by a reaper we do not control.
bool isRunning(pid_t pid) {
    // A missing /proc entry reads as an empty string, so a pid that no longer exists counts as not
    // running.
    const std::string stat = textOf("/proc/" + std::to_string(pid) + "/stat");
    // The process name in parentheses may itself contain ')' or spaces, so the state is found
    // after the last ')'. For example, in "12 (a) b) S 1" the state is 'S', two characters past
    // the last ')'.
    const size_t nameEnd = stat.rfind(')');
    // Guards against empty or truncated content, where nameEnd + 2 would index past the end.
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size()) return false;
    const char state = stat[nameEnd + 2];
    // 'Z' (zombie) and 'X' (dead) both mean the program has stopped running even though its pid is
    // still listed.
    return state != 'Z' && state != 'X';
}

// A temporary folder, and every process the test started in it killed at the end.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "process_test.XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in the buffer in place, so pattern then names the created
        // folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Symlinks in the temporary path are resolved, so root_ compares equal to what `pwd -P`
        // and /proc report for the same folders.
        root_ = fs::canonical(pattern);
    }
    // Only pids that are still running are killed. The folder is removed with an error_code, so a
    // failed removal does not throw out of TearDown.
    void TearDown() override {
        for (const pid_t pid : started_) {
            if (isRunning(pid)) ::kill(pid, SIGKILL);
        }
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path folder(const std::string& name) {
        fs::create_directories(root_ / name);
        return root_ / name;
    }

    // The process id a started script wrote to `pidFile`, remembered for clean-up.
    pid_t startedPid(const fs::path& pidFile) {
        // The scripts write the pid to a .tmp file and rename it. The pid file therefore appears
        // only when complete, and stoi never sees a partial number. Returns -1 if it never
        // appears.
        if (!waitUntil([&] { return fs::exists(pidFile); })) return -1;
        const pid_t pid = std::stoi(textOf(pidFile));
        // Recorded here so TearDown kills the process even if a later assertion fails.
        started_.push_back(pid);
        return pid;
    }

    fs::path root_;
    std::vector<pid_t> started_;
};

using ProcessStartTest = ProcessTest;

TEST_F(ProcessStartTest, RunsProgramInWorkingFolderWithItsArgumentsAndNoInheritedFiles) {
    const fs::path work = folder("work");
    const fs::path out = root_ / "out";
    // The script records its physical working folder, its argument count, each argument on its own
    // line, the target of its stdin, and whether descriptor 50 is open. It writes to .tmp and
    // renames, so out exists only once it is complete.
    writeScript(root_ / "record.sh",
                "{ pwd -P; echo \"$#\"; printf '%s\\n' \"$@\"; readlink /proc/$$/fd/0;"
                "  [ -e /proc/$$/fd/50 ] && echo fd50-open || echo fd50-closed; } > '" +
                    out.string() + ".tmp' && mv '" + out.string() + ".tmp' '" + out.string() +
                    "'\n");
    // A descriptor the caller left open across exec must not reach the started program.
    const int leaked = ::fcntl(STDERR_FILENO, F_DUPFD, 50);
    // F_DUPFD returns the lowest free descriptor at or above 50. Asserting exactly 50 makes the
    // script's /proc/$$/fd/50 check look at this descriptor.
    ASSERT_EQ(leaked, 50);

    // The arguments include a space, an empty string, a glob, a variable reference and non-ASCII
    // bytes. Each must arrive byte for byte, with no shell expansion or dropped empties.
    const bool started = static_cast<bool>(platform::startProgram(
        root_ / "record.sh", {"plain", "two words", "", "*", "$HOME", "\xcf\xf0\xe8"}, work,
        WindowStyle::MinimizedNoActivate));
    ::close(leaked);

    // The leaked descriptor is closed before any assertion can return early, so it never outlives
    // the test.
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(out); }));
    // The expected output has 6 arguments, stdin on /dev/null, and descriptor 50 closed in the
    // started program.
    EXPECT_EQ(textOf(out), work.string() +
                               "\n6\nplain\ntwo words\n\n*\n$HOME\n\xcf\xf0\xe8\n/dev/null\n"
                               "fd50-closed\n");
}

TEST_F(ProcessStartTest, ReturnsAtOnceLeavingADetachedProgramAndNoChild) {
    const fs::path pidFile = root_ / "pid";
    // exec keeps the same pid for sleep, so the recorded pid is the long-running process.
    writeScript(root_ / "sleeper.sh", "echo $$ > pid.tmp && mv pid.tmp pid\nexec sleep 30\n");

    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(platform::startProgram(root_ / "sleeper.sh", {}, root_, WindowStyle::Maximized));
    // startProgram must return well before the 30-second sleep ends, so it does not wait for the
    // program.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);

    const pid_t pid = startedPid(pidFile);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(isRunning(pid));
    EXPECT_NE(::getsid(pid), ::getsid(0)) << "the program must run in a session of its own";
    // errno is cleared so that only this waitpid call can set it to ECHILD.
    errno = 0;
    // With WNOHANG, waitpid(-1) returns 0 for a running child or a pid for a zombie. It returns -1
    // with ECHILD only when the caller has no children at all.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child or zombie was left to the caller";
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ProcessStartTest, ReportsProgramsThatCannotStart) {
    const fs::path marker = root_ / "ran";
    // Only runnable.sh can run the body. It is used in the case whose working folder is missing,
    // so a wrong start there would touch the marker.
    const std::string body = "touch '" + marker.string() + "'\n";
    writeScript(root_ / "runnable.sh", body);
    writeFile(root_ / "not_executable.sh", "#!/bin/sh\n" + body, fs::perms(0644));
    folder("a_folder");

    struct Case {
        const char* what;
        fs::path program;
        fs::path workingFolder;
    };
    const Case cases[] = {
        {"missing program", root_ / "missing", root_},
        {"file without execute permission", root_ / "not_executable.sh", root_},
        {"folder", root_ / "a_folder", root_},
        {"missing working folder", root_ / "runnable.sh", root_ / "no_such_folder"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(platform::startProgram(c.program, {}, c.workingFolder,
                                            WindowStyle::MinimizedNoActivate))
            << c.what;
    }
    // Gives any program that was wrongly started time to touch the marker before it is checked.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(fs::exists(marker)) << "a program reported as not started ran";
}

TEST_F(ProcessStartTest, RunsWindowsExecutableThroughWineOnThePath) {
    const fs::path bin = folder("bin");
    const fs::path work = folder("work");
    const fs::path out = root_ / "out";
    // This wine script records its working folder and every argument it receives, one per line.
    writeScript(bin / "wine", "{ pwd -P; printf '%s\\n' \"$@\"; } > '" + out.string() +
                                  ".tmp' && mv '" + out.string() + ".tmp' '" + out.string() +
                                  "'\n");
    // Windows executables carry no execute permission.
    writeFile(root_ / "game.exe", std::string("MZ\x90\0\3\0", 6), fs::perms(0644));
    // With bin first on PATH, the recording script is the wine that startProgram finds.
    const EnvironmentOverride path("PATH", bin.string() + ":/usr/bin:/bin");

    ASSERT_TRUE(platform::startProgram(root_ / "game.exe", {"-n", "two words"}, work,
                                       WindowStyle::MinimizedNoActivate));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(out); }));
    // Wine must receive the executable's full path first, then the caller's arguments, and must
    // run in the requested working folder.
    EXPECT_EQ(textOf(out),
              work.string() + "\n" + (root_ / "game.exe").string() + "\n-n\ntwo words\n");
}

TEST_F(ProcessStartTest, RefusesWindowsExecutableWithoutWine) {
    const fs::path empty = folder("empty_bin");
    const fs::path unusable = folder("unusable_bin");
    // One PATH folder has no wine at all; this one has a wine without execute permission.
    writeFile(unusable / "wine", "#!/bin/sh\n", fs::perms(0644));
    // The MZ file is executable here, yet it must still be refused without a usable wine.
    writeFile(root_ / "game.exe", "MZ rest of a Windows program", fs::perms(0755));

    for (const fs::path& bin : {empty, unusable}) {
        // PATH holds only the one folder, so no system wine can be found.
        const EnvironmentOverride path("PATH", bin.string());
        EXPECT_FALSE(
            platform::startProgram(root_ / "game.exe", {}, root_, WindowStyle::MinimizedNoActivate))
            << "PATH=" << bin;
    }
}

// The stand-in server copied as samp-server.exe into test folders.
class ServerCloseTest : public ProcessTest {
protected:
    // Copies the built server binary as samp-server.exe, overwriting any earlier copy, and makes
    // it executable.
    fs::path installStandIn(const fs::path& serverFolder) {
        const fs::path server = serverFolder / "samp-server.exe";
        fs::copy_file(STANDIN_SERVER_PATH, server, fs::copy_options::overwrite_existing);
        fs::permissions(server, fs::perms(0755));
        return server;
    }

    // Starts the server of `serverFolder` and returns the pid it logged as its start number
    // `startCount` (1 for the first start), or -1.
    pid_t startStandIn(const fs::path& serverFolder, size_t startCount = 1,
                       const char* name = "samp-server.exe") {
        // Returns -1 at once if the start itself fails, without waiting for the log.
        if (!platform::startProgram(serverFolder / name, {}, serverFolder,
                                    WindowStyle::MinimizedNoActivate)) {
            return -1;
        }
        const fs::path log = serverFolder / "server_log.txt";
        std::vector<std::string> starts;
        const bool logged = waitUntil([&] {
            // Each poll rereads the whole log, so lines collected by the previous poll are dropped
            // first.
            starts.clear();
            std::istringstream lines(textOf(log));
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("start pid=", 0) == 0) starts.push_back(line);
            }
            // startCount lets a restart wait for its own start line after earlier ones in the same
            // appended log.
            return starts.size() >= startCount;
        });
        if (!logged) return -1;
        // Takes the pid from the chosen start line. For "start pid=4242 gamemode0=dm 1", the
        // substring after "start pid=" is "4242 gamemode0=dm 1", and stoi stops at the space,
        // giving 4242.
        const pid_t pid =
            std::stoi(starts[startCount - 1].substr(std::string("start pid=").size()));
        started_.push_back(pid);
        return pid;
    }
};

TEST_F(ServerCloseTest, StandInLogsTheGamemodeOfItsConfig) {
    struct Case {
        const char* what;
        std::optional<std::string> config;
        std::string gamemode;
    };
    // The cases check that CR LF endings are stripped, that a last line without a newline counts,
    // that the first gamemode0 line wins, and that a missing line or missing config logs an empty
    // gamemode.
    const Case cases[] = {
        {"CR LF lines", "hostname Test\r\ngamemode0 dm 1\r\nweather 10\r\n", "dm 1"},
        {"last line without end", "gamemode0 lvdm 1", "lvdm 1"},
        {"first matching line", "gamemode1 x 1\ngamemode0 tdm 1\ngamemode0 other 1\n", "tdm 1"},
        {"no gamemode0 line", "hostname Test\n", ""},
        {"missing config", std::nullopt, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        const fs::path serverFolder = folder("server" + std::to_string(index++));
        const fs::path server = installStandIn(serverFolder);
        // The missing-config case writes no server.cfg at all.
        if (c.config) writeFile(serverFolder / "server.cfg", *c.config, fs::perms(0644));

        const pid_t pid = startStandIn(serverFolder);
        ASSERT_GT(pid, 0) << c.what;
        const fs::path log = serverFolder / "server_log.txt";
        const std::string startLine =
            "start pid=" + std::to_string(pid) + " gamemode0=" + c.gamemode + "\n";
        EXPECT_EQ(textOf(log), startLine) << c.what;

        // requestCloseOfServer returns the processes it asked to close, and here exactly one is
        // expected.
        EXPECT_EQ(platform::requestCloseOfServer(server).size(), 1u) << c.what;
        EXPECT_TRUE(waitUntil([&] { return !isRunning(pid); })) << c.what;
        // The stop line shows the server ran its own shutdown, which an outright kill would not
        // allow.
        EXPECT_EQ(textOf(log), startLine + "stop pid=" + std::to_string(pid) + "\n") << c.what;
    }
}

TEST_F(ServerCloseTest, ClosesOnlyTheServerOfTheGivenFolder) {
    const fs::path folderA = folder("a");
    const fs::path folderB = folder("b");
    const fs::path serverA = installStandIn(folderA);
    const fs::path serverB = installStandIn(folderB);
    const pid_t pidA = startStandIn(folderA);
    const pid_t pidB = startStandIn(folderB);
    ASSERT_GT(pidA, 0);
    ASSERT_GT(pidB, 0);
    // A snapshot of B's log, used to show that closing A leaves B untouched.
    const std::string logB = textOf(folderB / "server_log.txt");

    EXPECT_EQ(platform::requestCloseOfServer(serverA).size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return !isRunning(pidA); }));
    const std::string stopA = "stop pid=" + std::to_string(pidA) + "\n";
    EXPECT_TRUE(textOf(folderA / "server_log.txt").ends_with(stopA));

    // Gives a close request that wrongly reached B time to take effect before B is checked.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(isRunning(pidB)) << "the server of another folder was closed";
    EXPECT_EQ(textOf(folderB / "server_log.txt"), logB);

    // The restart: a new start appends to the same log, and the new process closes too.
    const pid_t restartedA = startStandIn(folderA, 2);
    ASSERT_GT(restartedA, 0);
    EXPECT_EQ(platform::requestCloseOfServer(serverA).size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return !isRunning(restartedA); }));
    // Both runs append to one log. With no server.cfg, each start line has an empty gamemode0.
    EXPECT_EQ(textOf(folderA / "server_log.txt"),
              "start pid=" + std::to_string(pidA) + " gamemode0=\n" + stopA +
                  "start pid=" + std::to_string(restartedA) +
                  " gamemode0=\nstop pid=" + std::to_string(restartedA) + "\n");

    EXPECT_EQ(platform::requestCloseOfServer(serverB).size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return !isRunning(pidB); }));
    // A folder with nothing running, and a folder that does not exist, both yield an empty list.
    EXPECT_EQ(platform::requestCloseOfServer(serverA).size(), 0u) << "nothing runs any more";
    EXPECT_EQ(platform::requestCloseOfServer(root_ / "missing" / "samp-server.exe").size(), 0u);
}

// A server script that logs its pid and closes on SIGTERM, like the stand-in.
const char* const kScriptServer =
    "trap 'echo stopped > stopped; exit 0' TERM\n"
    "echo $$ > pid.tmp && mv pid.tmp pid\n"
    "while :; do sleep 0.05; done\n";

TEST_F(ServerCloseTest, FindsAServerScriptRunByAnInterpreter) {
    struct Case {
        const char* what;
        bool relativeArgument;
    };
    // /bin/sh runs the script, once given the absolute path and once the bare name resolved
    // against the working folder. The server file is then only an argument of the process, not its
    // executable.
    for (const Case& c : {Case{"absolute path argument", false}, Case{"relative argument", true}}) {
        const fs::path serverFolder = folder(c.relativeArgument ? "relative" : "absolute");
        const fs::path server = serverFolder / "samp-server.exe";
        writeScript(server, kScriptServer);
        {
            // A caller that ignores or blocks SIGTERM must not pass that on to the server:
            // a shell cannot trap a signal that was ignored when it started.
            struct sigaction ignore {
            }, previous{};
            // SIGTERM is ignored and blocked in this process only while the program starts. Both
            // settings are restored right after.
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGTERM, &ignore, &previous);
            sigset_t term, previousMask;
            ::sigemptyset(&term);
            ::sigaddset(&term, SIGTERM);
            ::sigprocmask(SIG_BLOCK, &term, &previousMask);
            // startProgram has to reset the signal disposition and mask for the child; otherwise
            // the script's TERM trap could never run.
            const bool started = static_cast<bool>(platform::startProgram(
                "/bin/sh", {c.relativeArgument ? "samp-server.exe" : server.string()}, serverFolder,
                WindowStyle::MinimizedNoActivate));
            ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
            ::sigaction(SIGTERM, &previous, nullptr);
            ASSERT_TRUE(started) << c.what;
        }
        const pid_t pid = startedPid(serverFolder / "pid");
        ASSERT_GT(pid, 0) << c.what;

        EXPECT_EQ(platform::requestCloseOfServer(server).size(), 1u) << c.what;
        // The stopped file exists only if the TERM trap ran, which proves the close was delivered
        // as SIGTERM and handled.
        EXPECT_TRUE(waitUntil([&] { return fs::exists(serverFolder / "stopped"); })) << c.what;
        EXPECT_TRUE(waitUntil([&] { return !isRunning(pid); })) << c.what;
    }
}

TEST_F(ServerCloseTest, FindsAServerThatWineShowsByItsWindowsPath) {
    // A prefix whose drive D: is a folder of the test, as Wine maps drives.
    const fs::path drive = folder("drive_d");
    const fs::path prefix = folder("prefix");
    fs::create_directories(prefix / "dosdevices");
    // dosdevices/d: links to drive_d, so the Windows path D:\samp\samp-server.exe maps to
    // serverFolder/samp-server.exe.
    fs::create_directory_symlink(drive, prefix / "dosdevices" / "d:");
    const fs::path serverFolder = folder("drive_d/samp");
    const fs::path server = serverFolder / "samp-server.exe";
    // The server file is never run. It only has to exist at the path that the Windows name maps
    // to.
    writeFile(server, "MZ a Windows server", fs::perms(0644));
    // Wine turns SIGINT into the console Ctrl event that runs the program's close handler.
    writeScript(root_ / "wine_like.sh",
                "trap 'echo ctrl-event > stopped; exit 0' INT\n"
                "trap 'echo terminated > stopped; exit 0' TERM\n"
                "echo $$ > pid.tmp && mv pid.tmp pid\n"
                "while :; do sleep 0.05; done\n");
    // A shell under the name of Wine's loader stands in for Wine.
    fs::copy_file(fs::canonical("/bin/sh"), root_ / "wine64-preloader");

    pid_t pid = -1;
    {
        const EnvironmentOverride winePrefix("WINEPREFIX", prefix.string());
        // bash `exec -a` sets argv[0] to the Windows path while the executable is the copied
        // shell. WINEPREFIX is set while the program starts, so its environment carries the
        // prefix.
        ASSERT_TRUE(platform::startProgram(
            "/bin/bash",
            {"-c", "exec -a 'D:\\samp\\samp-server.exe' '" + (root_ / "wine64-preloader").string() +
                       "' '" + (root_ / "wine_like.sh").string() + "'"},
            serverFolder, WindowStyle::MinimizedNoActivate));
        pid = startedPid(serverFolder / "pid");
    }
    ASSERT_GT(pid, 0);
    // 24 bytes are the 23 characters of the Windows path plus the NUL that ends that argument in
    // /proc cmdline.
    ASSERT_EQ(textOf("/proc/" + std::to_string(pid) + "/cmdline").substr(0, 24),
              std::string("D:\\samp\\samp-server.exe\0", 24));

    const std::vector<platform::ServerProcess> found = platform::findServerProcesses(serverFolder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pid, pid);
    // The match was made through the Wine prefix mapping, and the process is flagged as run
    // through Wine.
    EXPECT_TRUE(found[0].throughWine);
    EXPECT_EQ(platform::requestCloseOfServer(server).size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return fs::exists(serverFolder / "stopped"); }));
    // "ctrl-event" rather than "terminated" shows that a Wine process gets SIGINT, not SIGTERM.
    EXPECT_EQ(textOf(serverFolder / "stopped"), "ctrl-event\n");
}

}  // namespace

namespace {

// Sorted so that results compare equal regardless of the order in which processes are found.
std::vector<pid_t> pidsOf(const std::vector<platform::ServerProcess>& processes) {
    std::vector<pid_t> pids;
    for (const platform::ServerProcess& process : processes) pids.push_back(process.pid);
    std::sort(pids.begin(), pids.end());
    return pids;
}

}  // namespace

// Only the program a process runs makes it a folder's server, compared by its path in the
// folder: servers of other folders sharing the binary, and processes that merely name the
// file, are left alone.
TEST_F(ServerCloseTest, FindsOnlyTheFoldersOwnServer) {
    // shared holds the only real copy of the file. The other folders reach that same file through
    // hard links or symlinks.
    const fs::path shared = folder("shared");
    installStandIn(shared);
    const fs::path hardA = folder("hard_a");
    const fs::path hardB = folder("hard_b");
    const fs::path linkC = folder("link_c");
    const fs::path linkD = folder("link_d");
    for (const fs::path& f : {hardA, hardB}) {
        // A hard link is the same inode, so file identity alone cannot tell hard_a's server from
        // hard_b's. The folder path has to decide.
        fs::create_hard_link(shared / "samp-server.exe", f / "samp-server.exe");
    }
    for (const fs::path& f : {linkC, linkD}) {
        // For a program started through one of these symlinks, /proc's exe entry resolves to the
        // file in shared.
        fs::create_symlink(shared / "samp-server.exe", f / "samp-server.exe");
    }
    // The Linux build alone, and the Linux build beside samp-server.exe (which wins).
    const fs::path linuxOnly = folder("linux_only");
    const fs::path both = folder("both");
    fs::copy_file(STANDIN_SERVER_PATH, linuxOnly / "samp03svr");
    fs::copy_file(STANDIN_SERVER_PATH, both / "samp03svr");
    installStandIn(both);

    std::map<fs::path, pid_t> server;
    // Each folder starts the server through its own link, so every folder has exactly one running
    // server.
    for (const fs::path& f : {hardA, hardB, linkC, linkD}) server[f] = startStandIn(f);
    server[linuxOnly] = startStandIn(linuxOnly, 1, "samp03svr");
    // samp03svr running in a folder whose server is samp-server.exe is not its server.
    const pid_t strayLinuxBuild = startStandIn(both, 1, "samp03svr");

    // Viewers of the file by absolute and by relative name, and a shell naming it.
    writeScript(root_ / "viewer.sh",
                "out=$1; shift\necho $$ > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\nexec \"$@\"\n");
    std::vector<pid_t> viewers;
    // Two tails open the server file, by absolute and by relative name, and a shell names it in
    // its command and as $0, none of them running it.
    const std::vector<std::vector<std::string>> viewerCommands = {
        {"tail", "-f", (hardA / "samp-server.exe").string()},
        {"tail", "-f", "samp-server.exe"},
        {"sh", "-c", "sleep 30 # samp-server.exe", "samp-server.exe"},
    };
    for (size_t i = 0; i < viewerCommands.size(); ++i) {
        const fs::path pidFile = root_ / ("viewer" + std::to_string(i));
        std::vector<std::string> args{pidFile.string()};
        args.insert(args.end(), viewerCommands[i].begin(), viewerCommands[i].end());
        // The viewers run in hard_a, so the relative names resolve to hard_a's server file.
        ASSERT_TRUE(platform::startProgram(root_ / "viewer.sh", args, hardA,
                                           WindowStyle::MinimizedNoActivate));
        viewers.push_back(startedPid(pidFile));
    }
    // The pids are checked only after every start, so each one already recorded gets killed in
    // TearDown even when one start failed.
    for (const auto& [f, pid] : server) ASSERT_GT(pid, 0) << f;
    ASSERT_GT(strayLinuxBuild, 0);

    for (const auto& [f, pid] : server) {
        EXPECT_EQ(pidsOf(platform::findServerProcesses(f)), std::vector<pid_t>{pid}) << f;
    }
    // In both, samp-server.exe is the server program, so the samp03svr running there does not
    // count. shared has no process started from it, although symlinks lead to its file.
    EXPECT_TRUE(platform::findServerProcesses(both).empty());
    EXPECT_TRUE(platform::findServerProcesses(shared).empty());
    EXPECT_EQ(platform::serverProgramOf(linuxOnly), linuxOnly / "samp03svr");
    EXPECT_EQ(platform::serverProgramOf(both), both / "samp-server.exe");

    const std::vector<platform::ServerProcess> closed =
        platform::requestCloseOfServer(hardA / "samp-server.exe");
    EXPECT_EQ(pidsOf(closed), std::vector<pid_t>{server[hardA]});
    // The short-circuit reads closed[0] only when the list is not empty.
    EXPECT_FALSE(closed.empty() || closed[0].throughWine);
    EXPECT_TRUE(waitUntil([&] { return !isRunning(server[hardA]); }));
    // Gives a close request that wrongly reached another process time to take effect before the
    // checks.
    std::this_thread::sleep_for(200ms);
    for (const auto& [f, pid] : server) {
        if (f != hardA) {
            EXPECT_TRUE(isRunning(pid)) << f << " was closed";
        }
    }
    EXPECT_TRUE(isRunning(strayLinuxBuild));
    for (const pid_t viewer : viewers) EXPECT_TRUE(isRunning(viewer)) << "a viewer was closed";
}

// A process is known by its id and start time: one that has ended no longer counts as
// running, and a close request to it signals nothing.
TEST_F(ServerCloseTest, KnowsAProcessByItsStartTime) {
    const fs::path f = folder("server");
    installStandIn(f);
    const pid_t pid = startStandIn(f);
    ASSERT_GT(pid, 0);
    const std::vector<platform::ServerProcess> found = platform::findServerProcesses(f);
    ASSERT_EQ(found.size(), 1u);
    // The start time must be close to now. The -2s bound tolerates clock granularity in the
    // recorded time.
    const auto age = std::chrono::system_clock::now() - found[0].started;
    EXPECT_GT(age, -2s);
    EXPECT_LT(age, 30s);
    EXPECT_TRUE(platform::isRunning(found[0]));

    platform::ServerProcess other = found[0];
    // Moving the start time an hour back gives the same pid with another start time, as a later
    // process under a reused id would have.
    other.started -= 1h;
    EXPECT_FALSE(platform::isRunning(other)) << "another process under a reused id";
    // A Kill request to the mismatched record is refused, and the real process keeps running.
    EXPECT_FALSE(platform::requestClose(other, platform::CloseRequest::Kill));
    EXPECT_TRUE(isRunning(pid));

    EXPECT_TRUE(platform::requestClose(found[0], platform::CloseRequest::Kill));
    EXPECT_TRUE(waitUntil([&] { return !platform::isRunning(found[0]); }));
    // Once the process has ended, even a polite request finds nothing to signal and returns false.
    EXPECT_FALSE(platform::requestClose(found[0], platform::CloseRequest::Polite));
}

TEST_F(ProcessStartTest, FindsWhatStandsInTheWayOfAStart) {
    const fs::path bin = folder("bin");
    writeScript(bin / "wine", "exit 0\n");
    const fs::path noWine = folder("no_wine");
    folder("a_folder");
    writeScript(root_ / "script.sh", "exit 0\n");
    writeFile(root_ / "not_executable.sh", "#!/bin/sh\n", fs::perms(0644));
    // The file is executable but has no "#!" line and no known binary format.
    writeFile(root_ / "no_interpreter_line", "echo hello\n", fs::perms(0755));
    // The interpreter line names a path that does not exist.
    writeFile(root_ / "missing_interpreter", "#!/no/such/shell -e\n", fs::perms(0755));
    writeFile(root_ / "windows.exe", "MZ a Windows program", fs::perms(0644));
    using platform::StartProblem;
    struct Case {
        const char* what;
        fs::path program;
        fs::path path;
        StartProblem problem;
    };
    const Case cases[] = {
        {"native program", STANDIN_SERVER_PATH, bin, StartProblem::None},
        {"script", root_ / "script.sh", bin, StartProblem::None},
        {"missing", root_ / "missing", bin, StartProblem::Missing},
        {"folder", root_ / "a_folder", bin, StartProblem::NotAFile},
        {"no execute permission", root_ / "not_executable.sh", bin, StartProblem::NotExecutable},
        {"script without interpreter line", root_ / "no_interpreter_line", bin,
         StartProblem::UnknownFormat},
        {"interpreter missing", root_ / "missing_interpreter", bin,
         StartProblem::InterpreterMissing},
        {"Windows program with Wine", root_ / "windows.exe", bin, StartProblem::None},
        {"Windows program without Wine", root_ / "windows.exe", noWine, StartProblem::WineMissing},
    };
    for (const Case& c : cases) {
        // PATH is set per case, so the two Windows cases differ only in whether a wine can be
        // found.
        const EnvironmentOverride path("PATH", c.path.string());
        EXPECT_EQ(platform::startProblemOf(c.program), c.problem) << c.what;
        // Every case with a reported problem must also fail to start and give a nonzero error.
        if (c.problem != StartProblem::None) {
            const platform::StartedProgram started =
                platform::startProgram(c.program, {}, root_, WindowStyle::MinimizedNoActivate);
            EXPECT_FALSE(started) << c.what;
            EXPECT_NE(started.error, 0) << c.what;
        }
    }
}

TEST_F(ProcessStartTest, GivesTheStartedProcess) {
    writeScript(root_ / "sleeper.sh", "echo $$ > pid.tmp && mv pid.tmp pid\nexec sleep 30\n");
    writeScript(root_ / "quitter.sh", "exit 3\n");
    const platform::StartedProgram started =
        platform::startProgram(root_ / "sleeper.sh", {}, root_, WindowStyle::MinimizedNoActivate);
    ASSERT_TRUE(started);
    EXPECT_EQ(startedPid(root_ / "pid"), started.pid);
    EXPECT_FALSE(started.throughWine);
    // A ServerProcess built from the start result must count as running, so the returned pid and
    // start time match the live process.
    EXPECT_TRUE(platform::isRunning({started.pid, false, started.started}));

    const platform::StartedProgram quitter =
        platform::startProgram(root_ / "quitter.sh", {}, root_, WindowStyle::MinimizedNoActivate);
    // Exit code 3 does not matter: start reports success once the exec succeeded. The process then
    // ends, and isRunning turns false.
    ASSERT_TRUE(quitter) << "the exec itself succeeded";
    EXPECT_TRUE(waitUntil([&] {
        return !platform::isRunning({quitter.pid, false, quitter.started});
    }));
}
