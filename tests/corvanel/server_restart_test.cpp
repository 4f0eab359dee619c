// The restart after OK with real processes: the stand-in game server as samp-server.exe in a
// temporary program folder, closed and started again by the window's timer.

#include <signal.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corvanel/server/server_restart.h"
#include "platform/process.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/environment_override.h"
#include "tests/support/event_waiting.h"
#include "tests/support/standin_server.h"
#include "ui_Form1.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::EnvironmentOverride;
using testsupport::runEventsFor;
using testsupport::runEventsUntil;

struct LogLine {
    std::string event;  // "start" or "stop"
    long pid = 0;
    std::string gamemode;
};

class ServerRestartTest : public testsupport::CorvanelTest {
protected:
    void SetUp() override {
        // The last argument is true only for the default name, so a subclass that changes
        // serverName in its constructor gets false here.
        makeServerFolder("Список модов\r\nDeathmatch\r\nLos Santos RP\r\n", "",
                         serverName == "samp-server.exe");
        testsupport::installStandinServer(serverProgram());
        processes.passThrough = true;
        ASSERT_EQ(startWindow(), corvanel::StartupResult::Shown);
        // Row 0 is the Deathmatch entry, which the tests expect to reach server.cfg as gamemode0
        // "Deathmatch 1".
        window().ui().List1->setCurrentRow(0);
        // The restart's timer is taken so tests can count its ticks and change its interval.
        timer = window().serverRestart().tickTimer();
        ASSERT_NE(timer, nullptr);
        // Connected after the restart's own handler: records how many starts each tick saw.
        QObject::connect(timer, &QTimer::timeout, timer,
                         [this] { startsAtTick.push_back(processes.starts.size()); });
    }

    void TearDown() override {
        // Every stand-in of this folder, whoever started it; it outlives the window by design.
        platform::requestCloseOfServer(serverProgram());
        // runningPids() comes from the log, so a server that never logs a stop counts as running
        // until its log is removed.
        const bool allStopped = runEventsUntil([this] { return runningPids().empty(); });
        for (const long pid : runningPids()) ::kill(static_cast<pid_t>(pid), SIGKILL);
        EXPECT_TRUE(allStopped) << logText();
    }

    const fs::path& serverFolder() const { return services->programFolder; }
    fs::path serverProgram() const { return serverFolder() / serverName; }
    std::string logText() const { return readFile("server_log.txt"); }

    // Example: "start pid=4321 gamemode0=Deathmatch 1" gives event "start", pid 4321 and gamemode
    // "Deathmatch 1". The event is the text before the first blank. A line without a blank becomes
    // the event whole.
    std::vector<LogLine> log() const {
        std::vector<LogLine> lines;
        std::istringstream in(logText());
        std::string line;
        while (std::getline(in, line)) {
            LogLine entry;
            const size_t blank = line.find(' ');
            entry.event = line.substr(0, blank);
            const size_t pidAt = line.find("pid=");
            // The 4 skips "pid=", and atol stops at the blank after the digits.
            if (pidAt != std::string::npos) entry.pid = std::atol(line.c_str() + pidAt + 4);
            const size_t modeAt = line.find(" gamemode0=");
            // The 11 skips " gamemode0=". Everything after it, blanks included, is the mode, so
            // "gamemode0=" at the end of a line gives an empty mode.
            if (modeAt != std::string::npos) entry.gamemode = line.substr(modeAt + 11);
            lines.push_back(entry);
        }
        return lines;
    }

    // Counts every start line, including the old server's from startOldServer().
    size_t startsLogged() const {
        size_t starts = 0;
        for (const LogLine& line : log()) starts += line.event == "start";
        return starts;
    }

    // Replays the log in order: a start adds its pid, and a stop removes that pid. A stop for a
    // pid never started changes nothing.
    std::vector<long> runningPids() const {
        std::vector<long> running;
        for (const LogLine& line : log()) {
            if (line.event == "start") running.push_back(line.pid);
            if (line.event == "stop") std::erase(running, line.pid);
        }
        return running;
    }

    // A server already running in the folder before OK, started the way the program does.
    long startOldServer() {
        // The old server gets a different gamemode0 from the one OK writes, so the two servers'
        // start lines can be told apart.
        writeFile("server.cfg", "gamemode0 old 1\r\n");
        // Started directly through platform, not through the window, so it does not show in
        // processes.starts. The tests expect exactly one recorded start after OK.
        EXPECT_TRUE(platform::startProgram(serverProgram(), {}, services->programFolder,
                                           platform::WindowStyle::MinimizedNoActivate));
        EXPECT_TRUE(runEventsUntil([this] { return startsLogged() == 1; })) << logText();
        return log().at(0).pid;
    }

    // Command2 is the button the tests call OK.
    void pressOk() { window().ui().Command2->click(); }

    // The starts seen at each tick when the one start falls on tick `startTick`, followed by
    // the ticks that watch the new server.
    static std::vector<size_t> ticksWithStartOn(size_t startTick) {
        // Example: startTick 3 gives {0, 0}, then ones up to a size of 3 + kWatchTicks. Tick 3
        // already reads 1 because the recording handler runs after the restart's own handler.
        // startTick must be at least 1, or the size_t count wraps.
        std::vector<size_t> ticks(startTick - 1, 0);
        ticks.resize(startTick + corvanel::ServerRestart::kWatchTicks, 1);
        return ticks;
    }

    // The restart's warnings, in the order shown.
    std::vector<QString> warnings() const {
        // Only Warning-icon messages are kept; the success message has another icon.
        std::vector<QString> texts;
        for (const testsupport::ShownMessage& shown : messages.shown) {
            if (shown.icon == platform::MessageIcon::Warning) texts.push_back(shown.text);
        }
        return texts;
    }

    // Replaces the server program on disk by a script (the running one keeps its file).
    void replaceServerProgram(const std::string& content, fs::perms mode) {
        // The script is written beside the program and renamed over it. The rename swaps the
        // directory entry, while writing into a file that a running process executes is refused on
        // Linux.
        const fs::path replacement = serverFolder() / "replacement";
        {
            std::ofstream out(replacement, std::ios::binary);
            out << content;
        }
        fs::permissions(replacement, mode);
        fs::rename(replacement, serverProgram());
    }

    // Subclasses set this in their constructor, before SetUp uses it.
    std::string serverName = "samp-server.exe";
    QTimer* timer = nullptr;
    // Entry i is processes.starts.size() as seen at tick i + 1.
    std::vector<size_t> startsAtTick;
};

// After an old server is running, OK must request its close, let the new server start while the
// success message is still open, and store the settings only after the message is closed.
TEST_F(ServerRestartTest, OkClosesTheRunningServerAndStartsANewOneOnTheThirdTick) {
    const long oldPid = startOldServer();
    // The real message box runs a nested event loop: the ticks go on while it is open, and
    // the settings are stored only after it.
    bool startedWhileOpen = false;
    QString hostnameWhileOpen;
    // Runs inside the message box, so the wait here shows the ticks going on during the nested
    // loop.
    messages.whileOpen = [&](const testsupport::ShownMessage&) {
        startedWhileOpen = runEventsUntil([this] { return startsLogged() == 2; });
        hostnameWhileOpen = storedSetting("hostname");
    };

    pressOk();

    ASSERT_EQ(processes.closeRequests.size(), 1u);
    EXPECT_EQ(processes.closeRequests[0], serverProgram());
    EXPECT_TRUE(startedWhileOpen) << logText();
    // "<missing>" is what storedSetting gives before the settings are stored.
    EXPECT_EQ(hostnameWhileOpen, "<missing>");
    EXPECT_EQ(storedSetting("hostname"), "Main");

    const std::vector<LogLine> lines = log();
    // Old start, old stop, new start: three lines and nothing more.
    ASSERT_EQ(lines.size(), 3u) << logText();
    EXPECT_EQ(lines[0].event, "start");
    EXPECT_EQ(lines[1].event, "stop");
    EXPECT_EQ(lines[1].pid, oldPid);
    EXPECT_EQ(lines[2].event, "start");
    EXPECT_NE(lines[2].pid, oldPid);
    EXPECT_EQ(lines[2].gamemode, "Deathmatch 1");

    // The new server is watched for a second after its start, then the timer stops.
    ASSERT_TRUE(runEventsUntil([this] { return !timer->isActive(); }));
    // Start on tick 3, then kWatchTicks more ticks watching the new server.
    EXPECT_EQ(startsAtTick, ticksWithStartOn(3));
    ASSERT_EQ(processes.starts.size(), 1u);
    EXPECT_EQ(processes.starts[0].program, serverProgram());
    EXPECT_TRUE(processes.starts[0].args.empty());
    // The server reads server.cfg from its working folder: the program folder.
    EXPECT_EQ(processes.starts[0].workingFolder, services->programFolder);
    EXPECT_EQ(processes.starts[0].style, platform::WindowStyle::MinimizedNoActivate);
}

// With no old server, two OKs one tick apart must still give only one start.
TEST_F(ServerRestartTest, TwoOksWithinThePauseGiveOneStart) {
    pressOk();
    ASSERT_TRUE(runEventsUntil([this] { return startsAtTick.size() == 1; }));
    pressOk();
    ASSERT_TRUE(runEventsUntil([this] { return startsLogged() == 1; })) << logText();
    ASSERT_TRUE(runEventsUntil([this] { return !timer->isActive(); }));

    EXPECT_EQ(startsLogged(), 1u) << logText();
    EXPECT_EQ(processes.starts.size(), 1u);
    // Each OK requests a close, even with no server running.
    EXPECT_EQ(processes.closeRequests.size(), 2u);
    // One tick after the first OK, then the count began again: the start on the third tick
    // after the second.
    EXPECT_EQ(startsAtTick, ticksWithStartOn(4));
}

// With Check1 unticked, OK only installs the mod: no timer, no close, and the old server keeps
// running.
TEST_F(ServerRestartTest, UntickedStartOptionLeavesTheServerAlone) {
    const long oldPid = startOldServer();
    window().ui().Check1->setChecked(false);

    pressOk();
    // Checked right after the click: the timer is never started, not just stopped later.
    EXPECT_FALSE(timer->isActive());
    runEventsFor(500ms);

    EXPECT_TRUE(processes.closeRequests.empty());
    EXPECT_TRUE(processes.starts.empty());
    EXPECT_TRUE(startsAtTick.empty());
    EXPECT_EQ(runningPids(), std::vector<long>{oldPid}) << logText();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Мод ''Deathmatch'' успешно установлен!");
}

// Destroying the window during the pause must cancel the pending start; timer is not touched after
// the reset.
TEST_F(ServerRestartTest, WindowGoneDuringThePauseStartsNothing) {
    pressOk();
    ASSERT_TRUE(timer->isActive());
    window_.reset();
    runEventsFor(500ms);
    EXPECT_TRUE(processes.starts.empty());
    EXPECT_EQ(startsLogged(), 0u);
}

// A folder with the server's Linux build only: managed natively, with the same messages.
class LinuxServerBuildTest : public ServerRestartTest {
protected:
    LinuxServerBuildTest() { serverName = "samp03svr"; }
};

TEST_F(LinuxServerBuildTest, FolderWithOnlySamp03svrIsManagedNatively) {
    ASSERT_FALSE(fs::exists(serverFolder() / "samp-server.exe"));
    EXPECT_TRUE(window().ui().Check1->isEnabled());
    EXPECT_TRUE(window().ui().Check1->isChecked());
    const long oldPid = startOldServer();

    pressOk();
    ASSERT_TRUE(runEventsUntil([this] { return startsLogged() == 2; })) << logText();
    ASSERT_TRUE(runEventsUntil([this] { return !timer->isActive(); }));

    const std::vector<LogLine> lines = log();
    ASSERT_EQ(lines.size(), 3u) << logText();
    EXPECT_EQ(lines[1].event, "stop");
    EXPECT_EQ(lines[1].pid, oldPid);
    EXPECT_EQ(lines[2].gamemode, "Deathmatch 1");
    ASSERT_EQ(processes.starts.size(), 1u);
    EXPECT_EQ(processes.starts[0].program, serverProgram());
    // Looked up independently of the window, to check that exactly one native server (not through
    // Wine) is left, and that it is the new one.
    const std::vector<platform::ServerProcess> running =
        platform::findServerProcesses(serverFolder());
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].pid, lines[2].pid);
    EXPECT_FALSE(running[0].throughWine);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Мод ''Deathmatch'' успешно установлен!");
}

// The restart must wait for a server that takes 2 s to exit before starting the new one, without
// freezing the window.
TEST_F(ServerRestartTest, NewServerStartsOnlyAfterASlowServerHasExited) {
    long oldPid = 0;
    {
        // This server takes 2 s to shut down; the one the restart starts stops at once.
        const EnvironmentOverride slow("STANDIN_STOP_DELAY_MS", "2000");
        oldPid = startOldServer();
    }
    // Taken before OK, so the old server can still be checked after it is gone.
    const std::vector<platform::ServerProcess> old = platform::findServerProcesses(serverFolder());
    ASSERT_EQ(old.size(), 1u);
    QElapsedTimer sinceOk;
    sinceOk.start();
    std::optional<qint64> oldGoneAt;
    std::optional<qint64> newStartAt;
    // Connected after the restart's handler, so at each tick it sees the result of that tick. It
    // records the first tick with the old server gone and the first tick with a start, both in
    // milliseconds since OK.
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        if (!oldGoneAt && !platform::isRunning(old[0])) oldGoneAt = sinceOk.elapsed();
        if (!newStartAt && !processes.starts.empty()) newStartAt = sinceOk.elapsed();
    });

    pressOk();
    // The window stays responsive: events run while the old server takes its time.
    ASSERT_TRUE(runEventsUntil([this] { return startsLogged() == 2; }, 8s)) << logText();
    ASSERT_TRUE(runEventsUntil([this] { return !timer->isActive(); }));

    const std::vector<LogLine> lines = log();
    ASSERT_EQ(lines.size(), 3u) << logText();
    EXPECT_EQ(lines[1].event, "stop");
    EXPECT_EQ(lines[1].pid, oldPid);
    ASSERT_TRUE(oldGoneAt && newStartAt);
    // 2000 ms delay less 100 ms slack for timing.
    EXPECT_GE(*oldGoneAt, 1900);
    EXPECT_LE(*oldGoneAt, *newStartAt) << "started before the old server had exited";
    // The start may lag the exit by at most two ticks.
    EXPECT_LE(*newStartAt - *oldGoneAt, 2 * corvanel::ServerRestart::kTickMilliseconds);
    EXPECT_EQ(platform::findServerProcesses(serverFolder()).size(), 1u) << "exactly one server";
    EXPECT_TRUE(warnings().empty());
}

// A start waiting for the old server is triggered by its exit itself, not by the next tick.
TEST_F(ServerRestartTest, NewServerStartsTheMomentTheOldOneHasExited) {
    {
        const EnvironmentOverride slow("STANDIN_STOP_DELAY_MS", "800");
        startOldServer();
    }
    const std::vector<platform::ServerProcess> old = platform::findServerProcesses(serverFolder());
    ASSERT_EQ(old.size(), 1u);
    pressOk();
    // At least 3 ticks, so the start tick has passed and the restart is waiting on the old server.
    ASSERT_TRUE(runEventsUntil([this] { return startsAtTick.size() >= 3; }));
    // No tick comes any more: only the old server's exit can bring the start.
    timer->setInterval(60000);
    ASSERT_TRUE(runEventsUntil([&] { return !platform::isRunning(old[0]); }));
    QElapsedTimer sinceExit;
    sinceExit.start();
    ASSERT_TRUE(runEventsUntil([this] { return !processes.starts.empty(); }, 2s));
    // Faster than one normal tick, which a tick-driven start could not guarantee.
    EXPECT_LT(sinceExit.elapsed(), corvanel::ServerRestart::kTickMilliseconds);
    EXPECT_TRUE(runEventsUntil([this] { return startsLogged() == 2; })) << logText();
}

// A native server that ignores TERM and never logs a stop must be killed once kFirmCloseTick ticks
// have passed, and then the new one started.
TEST_F(ServerRestartTest, ServerThatIgnoresTheCloseRequestIsKilledAfterTheBound) {
    serverName = "samp03svr";
    fs::remove(serverFolder() / "samp-server.exe");
    replaceServerProgram(
        "#!/bin/sh\ntrap '' TERM\necho \"start pid=$$ gamemode0=\" >> server_log.txt\n"
        "while :; do sleep 0.05; done\n",
        fs::perms(0755));
    // Started directly, so the window's restart finds it as a running server it did not start.
    const platform::StartedProgram stubborn = platform::startProgram(
        serverProgram(), {}, serverFolder(), platform::WindowStyle::MinimizedNoActivate);
    ASSERT_TRUE(stubborn);
    ASSERT_TRUE(runEventsUntil([this] { return startsLogged() == 1; }));
    // The bound is counted in ticks: shorter ticks keep the test short.
    timer->setInterval(2);

    // Asked for directly, without OK, so no message box gets in the way.
    ASSERT_TRUE(window().serverRestart().requestRestart(&window()));
    ASSERT_TRUE(runEventsUntil([this] { return startsLogged() == 2; }, 10s)) << logText();
    // Built from the start record of the stubborn process, not looked up again.
    EXPECT_FALSE(platform::isRunning({stubborn.pid, false, stubborn.started}));
    // The second start came only after at least kFirmCloseTick ticks, so the kill waited for the
    // bound.
    EXPECT_GE(startsAtTick.size(), static_cast<size_t>(corvanel::ServerRestart::kFirmCloseTick));
    // These stand-ins never log a stop: end them here, and their log with them.
    for (const auto& process : platform::findServerProcesses(serverFolder())) {
        platform::requestClose(process, platform::CloseRequest::Kill);
    }
    EXPECT_TRUE(
        runEventsUntil([this] { return platform::findServerProcesses(serverFolder()).empty(); }));
    fs::remove(serverFolder() / "server_log.txt");
}

// For each kind of unusable server program, OK warns with the reason, requests no close, starts
// nothing, and still shows the success message after the warning.
TEST_F(ServerRestartTest, ServerThatCannotStartLeavesTheRunningOneAlone) {
    const fs::path emptyBin = serverFolder() / "empty_bin";
    // An empty folder used as the whole PATH, so no "wine" can be found there.
    fs::create_directory(emptyBin);
    struct Case {
        const char* what;
        std::string content;
        fs::perms mode;
        std::string reason;
    };
    const Case cases[] = {
        {"not executable", "#!/bin/sh\nexit 0\n", fs::perms(0644),
         "у файла нет права на выполнение"},
        {"script without interpreter line", "sleep 30\n", fs::perms(0755),
         "файл не является программой (нет строки интерпретатора \"#!\")"},
        {"Windows program without Wine", std::string("MZ\x90\0\x03\0", 6), fs::perms(0644),
         "это программа Windows, а Wine (команда \"wine\") не установлен"},
    };
    const long oldPid = startOldServer();
    for (const Case& c : cases) {
        replaceServerProgram(c.content, c.mode);
        messages.shown.clear();
        {
            // PATH is changed only around the click, since the program is checked when OK is
            // pressed.
            const EnvironmentOverride path("PATH", emptyBin.string());
            pressOk();
        }
        ASSERT_EQ(warnings().size(), 1u) << c.what;
        EXPECT_EQ(warnings()[0].toStdString(),
                  "Сервер ''samp-server.exe'' не может быть запущен: " + c.reason +
                      ". Работающий сервер не остановлен.")
            << c.what;
        // The check fails before the timer is ever started.
        EXPECT_FALSE(timer->isActive()) << c.what;
        // Gives a wrongly started restart time to show in the log.
        runEventsFor(400ms);
        EXPECT_EQ(runningPids(), std::vector<long>{oldPid}) << c.what << "\n" << logText();
        // Never cleared between cases, so none of the three may request a close.
        EXPECT_TRUE(processes.closeRequests.empty()) << c.what;
        EXPECT_TRUE(processes.starts.empty()) << c.what;
        // server.cfg is written all the same, and the success message follows the warning.
        EXPECT_EQ(messages.shown.back().icon, platform::MessageIcon::Information) << c.what;
    }
}

// Two start failures, each reported once as a warning: a server that exits at once, and a start
// that fails with EACCES. The first is also checked through the startFailed signal.
TEST_F(ServerRestartTest, StartThatFailsIsReportedWithItsReason) {
    QStringList failures;
    QObject::connect(&window().serverRestart(), &corvanel::ServerRestart::startFailed,
                     [&](const QString& reason) { failures << reason; });
    // A server that ends as soon as it runs.
    replaceServerProgram("#!/bin/sh\nexit 1\n", fs::perms(0755));
    pressOk();
    ASSERT_TRUE(runEventsUntil([this] { return !timer->isActive(); }));
    const QString exitedAtOnce = QStringLiteral(
        "Сервер ''samp-server.exe'' не запустился: сервер завершил работу сразу после запуска.");
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0], exitedAtOnce);
    EXPECT_EQ(failures, QStringList{exitedAtOnce});

    // The exec itself fails.
    messages.shown.clear();
    // processes now stops carrying out starts for real and fails each start with startError.
    processes.passThrough = false;
    processes.startError = EACCES;
    pressOk();
    ASSERT_TRUE(runEventsUntil([this] { return !timer->isActive(); }));
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0],
              QStringLiteral("Сервер ''samp-server.exe'' не запустился: нет права на запуск."));
}

// requestStop and requestStart share the restart's pending-action machinery. A start during a stop
// becomes a Restart, which emits serverStarted but not serverStopped.
TEST_F(ServerRestartTest, StopAndStartThroughTheSameMachinery) {
    corvanel::ServerRestart& restart = window().serverRestart();
    int stopped = 0;
    int started = 0;
    QObject::connect(&restart, &corvanel::ServerRestart::serverStopped, [&] { ++stopped; });
    QObject::connect(&restart, &corvanel::ServerRestart::serverStarted, [&] { ++started; });
    const long oldPid = startOldServer();

    restart.requestStop();
    // The stop is pending, not finished, right after the call.
    EXPECT_EQ(restart.pendingAction(), corvanel::ServerRestart::Action::Stop);
    ASSERT_TRUE(runEventsUntil([&] { return !restart.pending(); }));
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(runningPids().empty()) << logText();

    // Start runs at once and is watched; a second start meanwhile starts nothing more.
    ASSERT_TRUE(restart.requestStart(&window()));
    // Nothing is running, so the start happens inside the call and the signal has already come.
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(restart.requestStart(&window()));
    ASSERT_TRUE(runEventsUntil([&] { return !restart.pending(); }));
    // The second request while the first start is watched neither starts nor signals again.
    EXPECT_EQ(started, 1);
    ASSERT_EQ(runningPids().size(), 1u) << logText();
    EXPECT_NE(runningPids()[0], oldPid);

    // A start asked for while a stop is under way turns it into a restart.
    restart.requestStop();
    ASSERT_TRUE(restart.requestStart(&window()));
    EXPECT_EQ(restart.pendingAction(), corvanel::ServerRestart::Action::Restart);
    ASSERT_TRUE(runEventsUntil([&] { return !restart.pending(); }));
    // The restart's stop does not count as a serverStopped.
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(started, 2);
    // Old server, first start, restart's start.
    EXPECT_EQ(startsLogged(), 3u) << logText();
    EXPECT_EQ(runningPids().size(), 1u) << logText();
    EXPECT_TRUE(warnings().empty());
}

// PATH changed for one test and put back.
class PathPrefix {
public:
    // An unset PATH is remembered as unset. The default directories behind the prefix keep sh and
    // the usual tools findable.
    explicit PathPrefix(const fs::path& folder) {
        if (const char* path = std::getenv("PATH")) old_ = path;
        ::setenv("PATH", (folder.string() + ":" + old_.value_or("/usr/bin:/bin")).c_str(), 1);
    }
    // Puts back exactly the earlier state, including unset.
    ~PathPrefix() {
        if (old_) {
            ::setenv("PATH", old_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }
    // A copy would restore PATH a second time.
    PathPrefix(const PathPrefix&) = delete;
    PathPrefix& operator=(const PathPrefix&) = delete;

private:
    std::optional<std::string> old_;
};

TEST_F(ServerRestartTest, WindowsExecutableRunsThroughWineOnThePath) {
    writeFile("samp-server.exe", std::string("MZ\x90\0\x03\0\0\0", 8));
    const fs::path bin = serverFolder() / "bin";
    const fs::path record = serverFolder() / "wine-call.txt";
    fs::create_directory(bin);
    {
        std::ofstream wine(bin / "wine", std::ios::binary);
        // The fake wine writes its physical working folder and one argument per line. It writes to
        // a .tmp file and then moves it into place, so the existence check below never sees a
        // half-written record.
        wine << "#!/bin/sh\n{ pwd -P; printf '%s\\n' \"$@\"; } > '" << record.string()
             << ".tmp' && mv '" << record.string() << ".tmp' '" << record.string() << "'\n";
    }
    fs::permissions(bin / "wine", fs::perms(0755));
    const PathPrefix path(bin);

    pressOk();
    ASSERT_TRUE(runEventsUntil([&] { return fs::exists(record); }));

    std::ifstream in(record);
    std::string workingFolder;
    std::string argument;
    std::getline(in, workingFolder);
    std::getline(in, argument);
    // canonical because pwd -P resolves symbolic links in the temporary folder path.
    EXPECT_EQ(workingFolder, fs::canonical(services->programFolder).string());
    EXPECT_EQ(argument, serverProgram().string());
    std::string more;
    EXPECT_FALSE(std::getline(in, more)) << "no arguments beyond the program";
}

}  // namespace
