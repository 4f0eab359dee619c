// The restart after OK with real processes: the stand-in game server as samp-server.exe in a
// temporary program folder, closed and started again by the window's timer.

#include <signal.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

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
#include "ui_Form1.h"

#ifndef STANDIN_SERVER_PATH
#error "STANDIN_SERVER_PATH must name the built stand-in server"
#endif

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the event loop (the timer's ticks) until `done` holds or `limit` passes.
bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(limit.count())) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void runEventsFor(std::chrono::milliseconds span) {
    runEventsUntil([] { return false; }, span);
}

struct LogLine {
    std::string event;  // "start" or "stop"
    long pid = 0;
    std::string gamemode;
};

class ServerRestartTest : public testsupport::CorvanelTest {
protected:
    void SetUp() override {
        makeServerFolder("Список модов\r\nDeathmatch\r\nLos Santos RP\r\n");
        fs::copy_file(STANDIN_SERVER_PATH, serverProgram(), fs::copy_options::overwrite_existing);
        fs::permissions(serverProgram(), fs::perms(0755));
        processes.passThrough = true;
        ASSERT_EQ(startWindow(), corvanel::StartupResult::Shown);
        window().ui().List1->setCurrentRow(0);
        timer = window().findChild<QTimer*>(QStringLiteral("Timer1"));
        ASSERT_NE(timer, nullptr);
        // Connected after the restart's own handler: records how many starts each tick saw.
        QObject::connect(timer, &QTimer::timeout, timer,
                         [this] { startsAtTick.push_back(processes.starts.size()); });
    }

    void TearDown() override {
        // Every stand-in of this folder, whoever started it; it outlives the window by design.
        platform::requestCloseOfServer(serverProgram());
        const bool allStopped = runEventsUntil([this] { return runningPids().empty(); });
        for (const long pid : runningPids()) ::kill(static_cast<pid_t>(pid), SIGKILL);
        EXPECT_TRUE(allStopped) << logText();
    }

    fs::path serverProgram() const { return services->programFolder / "samp-server.exe"; }
    std::string logText() const { return readFile("server_log.txt"); }

    std::vector<LogLine> log() const {
        std::vector<LogLine> lines;
        std::istringstream in(logText());
        std::string line;
        while (std::getline(in, line)) {
            LogLine entry;
            const size_t blank = line.find(' ');
            entry.event = line.substr(0, blank);
            const size_t pidAt = line.find("pid=");
            if (pidAt != std::string::npos) entry.pid = std::atol(line.c_str() + pidAt + 4);
            const size_t modeAt = line.find(" gamemode0=");
            if (modeAt != std::string::npos) entry.gamemode = line.substr(modeAt + 11);
            lines.push_back(entry);
        }
        return lines;
    }

    size_t startsLogged() const {
        size_t starts = 0;
        for (const LogLine& line : log()) starts += line.event == "start";
        return starts;
    }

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
        writeFile("server.cfg", "gamemode0 old 1\r\n");
        EXPECT_TRUE(platform::startProgram(serverProgram(), {}, services->programFolder,
                                           platform::WindowStyle::MinimizedNoActivate));
        EXPECT_TRUE(runEventsUntil([this] { return startsLogged() == 1; })) << logText();
        return log().at(0).pid;
    }

    void pressOk() { window().ui().Command2->click(); }

    // The starts seen at each tick when the one start falls on tick `startTick`, followed by
    // the ticks that watch the new server.
    static std::vector<size_t> ticksWithStartOn(size_t startTick) {
        std::vector<size_t> ticks(startTick - 1, 0);
        ticks.resize(startTick + corvanel::ServerRestart::kWatchTicks, 1);
        return ticks;
    }

    QTimer* timer = nullptr;
    std::vector<size_t> startsAtTick;
};

TEST_F(ServerRestartTest, OkClosesTheRunningServerAndStartsANewOneOnTheThirdTick) {
    const long oldPid = startOldServer();
    // The real message box runs a nested event loop: the ticks go on while it is open, and
    // the settings are stored only after it.
    bool startedWhileOpen = false;
    QString hostnameWhileOpen;
    messages.whileOpen = [&](const testsupport::ShownMessage&) {
        startedWhileOpen = runEventsUntil([this] { return startsLogged() == 2; });
        hostnameWhileOpen = storedSetting("hostname");
    };

    pressOk();

    ASSERT_EQ(processes.closeRequests.size(), 1u);
    EXPECT_EQ(processes.closeRequests[0], serverProgram());
    EXPECT_TRUE(startedWhileOpen) << logText();
    EXPECT_EQ(hostnameWhileOpen, "<missing>");
    EXPECT_EQ(storedSetting("hostname"), "Main");

    const std::vector<LogLine> lines = log();
    ASSERT_EQ(lines.size(), 3u) << logText();
    EXPECT_EQ(lines[0].event, "start");
    EXPECT_EQ(lines[1].event, "stop");
    EXPECT_EQ(lines[1].pid, oldPid);
    EXPECT_EQ(lines[2].event, "start");
    EXPECT_NE(lines[2].pid, oldPid);
    EXPECT_EQ(lines[2].gamemode, "Deathmatch 1");

    // The new server is watched for a second after its start, then the timer stops.
    ASSERT_TRUE(runEventsUntil([this] { return !timer->isActive(); }));
    EXPECT_EQ(startsAtTick, ticksWithStartOn(3));
    ASSERT_EQ(processes.starts.size(), 1u);
    EXPECT_EQ(processes.starts[0].program, serverProgram());
    EXPECT_TRUE(processes.starts[0].args.empty());
    // The server reads server.cfg from its working folder: the program folder.
    EXPECT_EQ(processes.starts[0].workingFolder, services->programFolder);
    EXPECT_EQ(processes.starts[0].style, platform::WindowStyle::MinimizedNoActivate);
}

TEST_F(ServerRestartTest, TwoOksWithinThePauseGiveOneStart) {
    pressOk();
    ASSERT_TRUE(runEventsUntil([this] { return startsAtTick.size() == 1; }));
    pressOk();
    ASSERT_TRUE(runEventsUntil([this] { return startsLogged() == 1; })) << logText();
    ASSERT_TRUE(runEventsUntil([this] { return !timer->isActive(); }));

    EXPECT_EQ(startsLogged(), 1u) << logText();
    EXPECT_EQ(processes.starts.size(), 1u);
    EXPECT_EQ(processes.closeRequests.size(), 2u);
    // One tick after the first OK, then the count began again: the start on the third tick
    // after the second.
    EXPECT_EQ(startsAtTick, ticksWithStartOn(4));
}

TEST_F(ServerRestartTest, UntickedStartOptionLeavesTheServerAlone) {
    const long oldPid = startOldServer();
    window().ui().Check1->setChecked(false);

    pressOk();
    EXPECT_FALSE(timer->isActive());
    runEventsFor(500ms);

    EXPECT_TRUE(processes.closeRequests.empty());
    EXPECT_TRUE(processes.starts.empty());
    EXPECT_TRUE(startsAtTick.empty());
    EXPECT_EQ(runningPids(), std::vector<long>{oldPid}) << logText();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Мод ''Deathmatch'' успешно установлен!");
}

TEST_F(ServerRestartTest, WindowGoneDuringThePauseStartsNothing) {
    pressOk();
    ASSERT_TRUE(timer->isActive());
    window_.reset();
    runEventsFor(500ms);
    EXPECT_TRUE(processes.starts.empty());
    EXPECT_EQ(startsLogged(), 0u);
}

// PATH changed for one test and put back.
class PathPrefix {
public:
    explicit PathPrefix(const fs::path& folder) {
        if (const char* path = std::getenv("PATH")) old_ = path;
        ::setenv("PATH", (folder.string() + ":" + old_.value_or("/usr/bin:/bin")).c_str(), 1);
    }
    ~PathPrefix() {
        if (old_) {
            ::setenv("PATH", old_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }
    PathPrefix(const PathPrefix&) = delete;
    PathPrefix& operator=(const PathPrefix&) = delete;

private:
    std::optional<std::string> old_;
};

TEST_F(ServerRestartTest, WindowsExecutableRunsThroughWineOnThePath) {
    writeFile("samp-server.exe", std::string("MZ\x90\0\x03\0\0\0", 8));
    const fs::path bin = folder() / "bin";
    const fs::path record = folder() / "wine-call.txt";
    fs::create_directory(bin);
    {
        std::ofstream wine(bin / "wine", std::ios::binary);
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
    EXPECT_EQ(workingFolder, fs::canonical(services->programFolder).string());
    EXPECT_EQ(argument, serverProgram().string());
    std::string more;
    EXPECT_FALSE(std::getline(in, more)) << "no arguments beyond the program";
}

}  // namespace
