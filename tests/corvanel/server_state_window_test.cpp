// The server state window with real processes: the stand-in game server as samp-server.exe in
// a temporary program folder, started, stopped and restarted through the window's buttons and
// through OK, ended from outside, and asked over the query protocol on the loopback address.

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "corvanel/server/server_log_follower.h"
#include "corvanel/server/server_restart.h"
#include "corvanel/server/server_state_window.h"
#include "corvanel/server/server_watch.h"
#include "corvanel/shell/tray_icon.h"
#include "platform/process.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/event_waiting.h"
#include "tests/support/free_port.h"
#include "tests/support/main_form_controls.h"
#include "tests/support/standin_server.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvanel::ServerWatch;
using testsupport::freePort;
using testsupport::runEventsFor;

// Real servers starting and stopping: a longer wait than the helpers' default.
bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 8s) {
    // Shadows testsupport's helper in this file only, so every wait below gets the longer default.
    return testsupport::runEventsUntil(done, limit);
}

// Each test gets a folder with one mod and a running window. server.cfg names a free port, 50
// players, the hostname Test and a mode the window should show as "Демо".
class ServerStateWindowTest : public testsupport::CorvanelTest {
protected:
    void SetUp() override {
        makeServerFolder("Список модов\r\nDeathmatch\r\n", "[Deathmatch]\r\ndesc=Бой\r\n");
        testsupport::installStandinServer(serverProgram());
        // A port free at this moment, so the query reaches only this test's server.
        port = freePort();
        writeFile("server.cfg", "hostname Test\r\nmaxplayers 50\r\nport " + std::to_string(port) +
                                    "\r\ngamemode0 \xc4\xe5\xec\xee 1\r\n");  // "Демо"
        processes.passThrough = true;
        ASSERT_EQ(startWindow(), corvanel::StartupResult::Shown);
    }

    // Found by folder, not by the window, so servers started outside the window are ended too.
    void TearDown() override {
        // Every stand-in of this folder, whoever started it: it outlives the window by design.
        for (const platform::ServerProcess& process :
             platform::findServerProcesses(services->programFolder)) {
            platform::requestClose(process, platform::CloseRequest::Kill);
        }
        // Waits until the processes are gone, so no test begins with another's server.
        EXPECT_TRUE(runEventsUntil(
            [this] { return platform::findServerProcesses(services->programFolder).empty(); }));
    }

    fs::path serverProgram() const { return services->programFolder / "samp-server.exe"; }

    corvanel::ServerStateWindow& stateWindow() { return window().stateWindow(); }

    // Opens the window the way the menu does.
    void openFromMenu() {
        // Triggering the action exercises the same path as the menu click.
        window().form().menuCommand(corvanel::MainCommand::ShowServerState)->trigger();
        ASSERT_TRUE(stateWindow().isVisible());
    }

    QString state() { return stateWindow().stateLabel()->text(); }
    // The label is updated from events, so tests poll until it starts with the prefix.
    bool stateIs(const QString& prefix) {
        return runEventsUntil([&] { return state().startsWith(prefix); });
    }
    bool logShows(const QString& text) {
        return runEventsUntil(
            [&] { return stateWindow().logView()->toPlainText().contains(text); });
    }

    // A server started behind the window's back, as by hand.
    pid_t startServerOutside() {
        // Counted before the start, so the wait below needs the one new process to be visible.
        const size_t before = platform::findServerProcesses(services->programFolder).size();
        const platform::StartedProgram started =
            platform::startProgram(serverProgram(), {}, services->programFolder,
                                   platform::WindowStyle::MinimizedNoActivate);
        EXPECT_TRUE(started);
        EXPECT_TRUE(runEventsUntil([&] {
            return platform::findServerProcesses(services->programFolder).size() == before + 1;
        }));
        return started.pid;
    }

    // Texts of column index, row by row from the top.
    std::vector<QString> column(QTreeWidget* list, int index) {
        std::vector<QString> texts;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            texts.push_back(list->topLevelItem(row)->text(index));
        }
        return texts;
    }

    std::uint16_t port = 0;
};

// The command must be first in the "Окно" menu with Ctrl+R, which no other action uses. Reopening
// it must give the same non-modal window.
TEST_F(ServerStateWindowTest, OpensFromTheTopOfTheWindowMenuWithAShortcutOfItsOwn) {
    QAction* item = window().form().menuCommand(corvanel::MainCommand::ShowServerState);
    QMenu* windowMenu = nullptr;
    for (QAction* menu : window().menuBar()->actions()) {
        if (menu->text() == "Окно") windowMenu = menu->menu();
    }
    ASSERT_NE(windowMenu, nullptr);
    EXPECT_EQ(windowMenu->actions().first(), item);
    EXPECT_EQ(item->text(), "Состояние сервера");
    EXPECT_EQ(item->shortcut(), QKeySequence("Ctrl+R"));
    for (QAction* other : window().findChildren<QAction*>()) {
        if (other != item && !other->shortcut().isEmpty()) {
            EXPECT_NE(other->shortcut(), item->shortcut()) << other->text().toStdString();
        }
    }

    openFromMenu();
    EXPECT_EQ(stateWindow().windowTitle(), "Состояние сервера");
    EXPECT_TRUE(stateWindow().isWindow());
    EXPECT_FALSE(stateWindow().isModal());
    // Opened again, it is the same window.
    stateWindow().close();
    openFromMenu();
    // Only one ServerStateWindow exists after a close and a second open.
    EXPECT_EQ(window().findChildren<corvanel::ServerStateWindow*>().size(), 1);
}

// Start and Stop must drive the restart: the buttons' enabled state follows the state, Stop asks
// first, and a stop by this program shows no message.
TEST_F(ServerStateWindowTest, StartAndStopButtonsGoThroughTheRestartMachinery) {
    openFromMenu();
    EXPECT_EQ(state(), "остановлен");
    EXPECT_EQ(stateWindow().configuredModeLabel()->text(), "Демо");
    EXPECT_TRUE(stateWindow().startButton()->isEnabled());
    EXPECT_FALSE(stateWindow().stopButton()->isEnabled());

    stateWindow().startButton()->click();
    ASSERT_TRUE(stateIs("работает")) << state().toStdString();
    ASSERT_TRUE(
        runEventsUntil([this] { return stateWindow().processTable()->topLevelItemCount() == 1; }));
    // Column 0 holds the pid, which ties the table row to the log lines.
    const QString pid = stateWindow().processTable()->topLevelItem(0)->text(0);
    EXPECT_EQ(stateWindow().processTable()->topLevelItem(0)->text(1), "напрямую");
    ASSERT_TRUE(logShows("start pid=" + pid + " gamemode0=Демо 1"));
    EXPECT_FALSE(stateWindow().startButton()->isEnabled());
    EXPECT_TRUE(stateWindow().stopButton()->isEnabled());

    // Stop asks first; "no" leaves the server alone.
    messages.answer = false;
    stateWindow().stopButton()->click();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].title, "CORVANEL");
    EXPECT_EQ(messages.asked[0].text, "Остановить сервер? Игроки на нём будут отключены.");
    // Gives a wrongly started stop time to show.
    runEventsFor(400ms);
    EXPECT_TRUE(state().startsWith("работает"));
    EXPECT_NE(window().serverRestart().pendingAction(), corvanel::ServerRestart::Action::Stop);

    messages.answer = true;
    stateWindow().stopButton()->click();
    ASSERT_TRUE(logShows("stop pid=" + pid));
    // Stopped by this program: no surprise, no message box.
    ASSERT_TRUE(runEventsUntil([this] { return state() == "остановлен"; }))
        << state().toStdString();
    EXPECT_EQ(stateWindow().processTable()->topLevelItemCount(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

// A server killed from outside shows as stopped unexpectedly without a message box, both while the
// window is open and while it is closed.
TEST_F(ServerStateWindowTest, ServerEndedFromOutsideShowsStoppedUnexpectedly) {
    const pid_t first = startServerOutside();
    openFromMenu();
    ASSERT_TRUE(stateIs("работает"));

    ::kill(first, SIGKILL);
    ASSERT_TRUE(stateIs("остановлен неожиданно (")) << state().toStdString();
    EXPECT_FALSE(stateWindow().watch().stoppedAt().isNull());
    EXPECT_TRUE(messages.shown.empty());

    // Closed, the window reads nothing; a server ending meanwhile pops up nothing, and the
    // window tells of it when opened again.
    const pid_t second = startServerOutside();
    // Forces the watch to see the second server before the window closes, so the later change of
    // state comes from its exit.
    stateWindow().watch().rescan();
    ASSERT_EQ(stateWindow().watch().state(), ServerWatch::State::Running);
    stateWindow().close();
    EXPECT_FALSE(stateWindow().log().following());
    ::kill(second, SIGKILL);
    // The watch's state still changes while the window is closed, with nothing shown.
    ASSERT_TRUE(runEventsUntil([this] {
        return stateWindow().watch().state() == ServerWatch::State::StoppedUnexpectedly;
    }));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(messages.asked.empty());
    openFromMenu();
    EXPECT_TRUE(state().startsWith("остановлен неожиданно (")) << state().toStdString();
}

// Every server process of the folder is listed in start order, with pid, how it runs and a start
// time of that format.
TEST_F(ServerStateWindowTest, EveryServerProcessOfTheFolderIsListedOldestFirst) {
    const pid_t first = startServerOutside();
    const pid_t second = startServerOutside();
    openFromMenu();
    ASSERT_TRUE(
        runEventsUntil([this] { return stateWindow().processTable()->topLevelItemCount() == 2; }));
    EXPECT_EQ(column(stateWindow().processTable(), 0),
              (std::vector<QString>{QString::number(first), QString::number(second)}));
    EXPECT_EQ(column(stateWindow().processTable(), 1),
              (std::vector<QString>{"напрямую", "напрямую"}));
    for (const QString& since : column(stateWindow().processTable(), 2)) {
        EXPECT_TRUE(QDateTime::fromString(since, "dd.MM.yyyy HH:mm:ss").isValid())
            << since.toStdString();
    }

    // One of two ending leaves the server running.
    ::kill(first, SIGKILL);
    // With one server left, the table shrinks to one row and the state stays running.
    ASSERT_TRUE(
        runEventsUntil([this] { return stateWindow().processTable()->topLevelItemCount() == 1; }));
    EXPECT_TRUE(state().startsWith("работает"));
}

// The window's Restart followed by OK must give one stop and one new start with the mode OK wrote,
// not two restarts.
TEST_F(ServerStateWindowTest, RestartFromTheWindowAndFromOkAreOneRestart) {
    const pid_t old = startServerOutside();
    openFromMenu();
    ASSERT_TRUE(stateIs("работает"));
    // Index 0 is Deathmatch, which OK writes to server.cfg.
    window().form().modeList()->setCurrentIndex(window().form().modeList()->model()->index(0, 0));

    stateWindow().restartButton()->click();
    EXPECT_TRUE(window().serverRestart().pending());
    EXPECT_TRUE(state().contains("перезапуск")) << state().toStdString();
    window()
        .form()
        .button(corvanel::MainCommand::Apply)
        ->click();  // OK, with the start option ticked

    ASSERT_TRUE(logShows("stop pid=" + QString::number(old)));
    ASSERT_TRUE(runEventsUntil([this] {
        return !window().serverRestart().pending() &&
               stateWindow().processTable()->topLevelItemCount() == 1 && state() == "работает";
    })) << state().toStdString();
    // Leaves time for an unwanted second start to reach the log before the lines are counted.
    runEventsFor(500ms);
    // One new server, running the mode OK wrote.
    const QStringList lines = stateWindow().logView()->toPlainText().split('\n');
    // Two start lines: the server started outside and the one new server.
    EXPECT_EQ(lines.filter("start pid=").size(), 2)
        << stateWindow().logView()->toPlainText().toStdString();
    EXPECT_EQ(stateWindow().configuredModeLabel()->text(), "Deathmatch");
    EXPECT_NE(stateWindow().processTable()->topLevelItem(0)->text(0), QString::number(old));
    EXPECT_EQ(state(), "работает");
}

TEST_F(ServerStateWindowTest, LiveAnswersOfTheServerWhileOpen) {
    writeFile("players.txt", "0 Vasya 10 35\n7 \xcf\xe5\xf2\xff 3 120\n");  // "Петя"
    openFromMenu();
    // 300 ms queries, so the refresh check below is quick.
    stateWindow().setQueryInterval(300);
    EXPECT_EQ(stateWindow().onlineGroup()->title(),
              QString("Сервер в сети (127.0.0.1:%1)").arg(port));
    EXPECT_EQ(stateWindow().hostNameLabel()->text(), "сервер не запущен");

    stateWindow().startButton()->click();
    ASSERT_TRUE(
        runEventsUntil([this] { return stateWindow().playerTable()->topLevelItemCount() == 2; }));
    EXPECT_EQ(stateWindow().hostNameLabel()->text(), "Test");
    EXPECT_EQ(stateWindow().playerCountLabel()->text(), "2 / 50");
    EXPECT_EQ(column(stateWindow().playerTable(), 0), (std::vector<QString>{"0", "7"}));
    EXPECT_EQ(column(stateWindow().playerTable(), 1), (std::vector<QString>{"Vasya", "Петя"}));
    EXPECT_EQ(column(stateWindow().playerTable(), 2), (std::vector<QString>{"10", "3"}));
    EXPECT_EQ(column(stateWindow().playerTable(), 3), (std::vector<QString>{"35", "120"}));

    // Refreshed while open.
    writeFile("players.txt", "3 Kolya 1 50\n");
    ASSERT_TRUE(runEventsUntil([this] {
        return column(stateWindow().playerTable(), 1) == std::vector<QString>{"Kolya"};
    }));

    // Stopped, the server is no longer asked.
    stateWindow().stopButton()->click();
    ASSERT_TRUE(runEventsUntil([this] { return state() == "остановлен"; }));
    EXPECT_EQ(stateWindow().hostNameLabel()->text(), "сервер не запущен");
    EXPECT_EQ(stateWindow().playerTable()->topLevelItemCount(), 0);
}

TEST_F(ServerStateWindowTest, ServerThatDoesNotAnswerLeavesTheWindowUsable) {
    writeFile("server.cfg",
              "query 0\r\nport " + std::to_string(port) + "\r\ngamemode0 Deathmatch 1\r\n");
    openFromMenu();
    stateWindow().startButton()->click();
    ASSERT_TRUE(stateIs("работает"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(runEventsUntil(
        [this] { return stateWindow().hostNameLabel()->text() == "нет ответа"; }, 3s));
    // The wait for the answer never held up the window: it asked and kept handling events.
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_EQ(stateWindow().playerTable()->topLevelItemCount(), 0);
    EXPECT_TRUE(stateWindow().stopButton()->isEnabled());
}

// Closing the state window while the main window sits in the tray must not count as closing the
// last window.
TEST_F(ServerStateWindowTest, ClosingItWhileTheMainWindowIsInTheTrayKeepsTheProgram) {
    int lastClosed = 0;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { ++lastClosed; });
    window().show();
    // Forces the tray to count as available, so the button hides the window instead of leaving it
    // shown.
    window().findChild<corvanel::MainWindowTray*>()->setAvailabilityCheck([] { return true; });
    window().form().button(corvanel::MainCommand::MinimizeToTray)->click();  // to the tray
    ASSERT_TRUE(window().isHidden());
    window().form().menuCommand(corvanel::MainCommand::ShowServerState)->trigger();
    ASSERT_TRUE(stateWindow().isVisible());
    stateWindow().closeButton()->click();
    // Lets a lastWindowClosed signal, if any, be delivered before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(stateWindow().isVisible());
    EXPECT_EQ(lastClosed, 0);
}

// A closed window stops following the log and stops its timers, and it reads the log again when it
// is opened.
TEST_F(ServerStateWindowTest, ClosedWindowReadsAndAsksNothing) {
    const pid_t pid = startServerOutside();
    openFromMenu();
    ASSERT_TRUE(stateIs("работает"));
    ASSERT_TRUE(logShows(QString("start pid=%1").arg(pid)));
    stateWindow().close();
    EXPECT_FALSE(stateWindow().log().following());
    // Direct children only: timers of inner widgets are left out.
    for (const QTimer* timer :
         stateWindow().findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        EXPECT_FALSE(timer->isActive());
    }
    // The log is read afresh when the window opens again.
    writeFile("server_log.txt", "rotated away\n");
    openFromMenu();
    EXPECT_EQ(stateWindow().logView()->toPlainText(), "rotated away");
}

}  // namespace
