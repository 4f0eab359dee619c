// OK's restart of a Windows server run through Wine: the old server's close handler runs, the
// new one starts after it has exited and finds the Cyrillic mode that server.cfg names.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/event_waiting.h"
#include "tests/support/windows_standin_server.h"
#include "ui_Form1.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::kDriftAnsi;
using testsupport::runEventsUntil;

class WineRestartTest : public testsupport::CorvanelTest {
protected:
    void SetUp() override {
        // The first argument is two CRLF-ended lines, the second being the mode name kDriftAnsi in
        // its windows-1251 bytes.
        makeServerFolder("\xd1\xef\xe8\xf1\xee\xea\r\n" + kDriftAnsi + "\r\n", "", false);
        testsupport::installWindowsStandinServer(services->programFolder);
        processes.passThrough = true;
        ASSERT_EQ(startWindow(), corvanel::StartupResult::Shown);
        // Selects the first row of List1 before the test clicks Command2.
        window().ui().List1->setCurrentRow(0);
    }
    // Kills every server process still running from the program folder, so a failed test leaves no
    // Wine server behind for the next one.
    void TearDown() override {
        for (const auto& process : platform::findServerProcesses(services->programFolder)) {
            platform::requestClose(process, platform::CloseRequest::Kill);
        }
    }

    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::istringstream in(readFile("server_log.txt"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // rfind(prefix, 0) == 0 is a starts-with test, and the bool adds 0 or 1 to the count.
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& line : logLines()) n += line.rfind(prefix, 0) == 0;
        return n;
    }
    std::string logText() const { return readFile("server_log.txt"); }
};

TEST_F(WineRestartTest, OkClosesTheWindowsServerThroughItsHandlerAndStartsTheCyrillicMode) {
    writeFile("server.cfg", "gamemode0 " + kDriftAnsi + " 1\r\n");
    ASSERT_TRUE(platform::startProgram(services->programFolder / "samp-server.exe", {},
                                       services->programFolder,
                                       platform::WindowStyle::MinimizedNoActivate));
    // One amx= line means the first server has written all four of its start lines; the 90 s allow
    // for a slow first start in the prefix.
    ASSERT_TRUE(runEventsUntil([&] { return count("amx=") == 1; }, 90s)) << logText();
    const std::vector<platform::ServerProcess> old =
        platform::findServerProcesses(services->programFolder);
    ASSERT_EQ(old.size(), 1u);
    ASSERT_TRUE(old[0].throughWine);

    window().ui().Command2->click();
    QTimer* timer = window().serverRestart().tickTimer();
    ASSERT_NE(timer, nullptr);
    // The restart is over once the second server has logged its amx= line and the restart's tick
    // timer has stopped.
    ASSERT_TRUE(runEventsUntil([&] { return count("amx=") == 2 && !timer->isActive(); }, 60s))
        << logText();

    const std::vector<std::string> lines = logLines();
    // There are ten lines: start, cwd, acp and amx from the first server, close event and stop
    // from its handler, then the same four start lines from the new server.
    ASSERT_EQ(lines.size(), 10u) << logText();
    // Event 0 is CTRL_C_EVENT, so the old server ended through its console close handler rather
    // than being killed.
    EXPECT_EQ(lines[4], "close event=0");
    EXPECT_EQ(lines[5].substr(0, 9), "stop pid=");
    // The new start is logged after the old stop, so the new server began only once the old one
    // had finished.
    EXPECT_EQ(lines[6].substr(0, 10), "start pid=");
    EXPECT_EQ(lines[8], "acp=1251");
    EXPECT_EQ(lines[9], "amx=gamemodes\\" + kDriftAnsi + ".amx opened");
    // Checks that the old process is actually gone, not only that it logged its stop.
    EXPECT_FALSE(platform::isRunning(old[0]));
    const std::vector<platform::ServerProcess> now =
        platform::findServerProcesses(services->programFolder);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_TRUE(now[0].throughWine);
    // Exactly one message is shown, and its icon must be Information.
    ASSERT_EQ(messages.shown.size(), 1u) << messages.shown[0].text.toStdString();
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Information);
}

}  // namespace
