/*
 * A dialog that shows whether the folder's game server runs, its processes, the mode and port from
 * server.cfg, the server's answers about itself and its players, and the tail of server_log.txt.
 * ServerWatch supplies the run state and the process list, ServerLogFollower the log lines, and
 * ServerQueryClient the answers from 127.0.0.1. ServerRestart carries out the Start, Stop and
 * Restart buttons. Log, folder and restart events lead to a debounced rescan of the processes, and
 * showState redraws each change and starts or stops the periodic queries. Following and asking run
 * only between showEvent and a hideEvent that leaves the window closed.
 */
#include "server_state_window.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QHideEvent>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "corvanel/common/program_files.h"
#include "corvanel/common/program_messages.h"
#include "corvanel/common/services.h"
#include "corvanel/server/server_config_values.h"
#include "corvanel/server/server_contract.h"
#include "corvanel/server/server_log_follower.h"
#include "corvanel/server/server_restart.h"
#include "corvanel/server/server_watch.h"
#include "platform/files.h"
#include "platform/qt/ansi_codepage.h"
#include "platform/qt/server_query_client.h"
#include "ui_Form4.h"

namespace corvanel {
namespace {

// Looked up in the program folder, the server's working folder, next to server.cfg.
constexpr const char* kServerLog = "server_log.txt";
// A burst of log lines or folder changes gives one look at the processes.
constexpr int kLookAgainMilliseconds = 250;
// How often the running server is asked who is online; a server that has just started is
// asked sooner, a few times, until it answers.
constexpr int kQueryMilliseconds = 5000;
constexpr int kQuickQueryMilliseconds = 1000;
// Trace: a fresh server is asked at once, then every second. The fifth ask, at 4 s, sets the
// interval back to queryInterval_, unless an answer ended the quick phase sooner.
constexpr int kQuickAsks = 5;

const QString kTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");
const QString kNothing = QStringLiteral("—");

// A text of the server's answer, or a dash where it sent none.
QString answerText(const std::string& bytes) {
    return bytes.empty() ? kNothing : platform::fromAnsiString(bytes);
}

QString timeText(std::chrono::system_clock::time_point when) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    // Whole seconds only, shown in local time by QDateTime.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(kTimeFormat);
}

// Whether the restart machinery is closing the running server (to stop or to restart it).
bool closing(const ServerRestart& restart) {
    const ServerRestart::Action action = restart.pendingAction();
    // A pending Start, or no operation at all, counts as not closing.
    return action == ServerRestart::Action::Restart || action == ServerRestart::Action::Stop;
}

void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

}  // namespace

ServerStateWindow::ServerStateWindow(Services& services, ServerRestart& restart, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::Form4>()),
      services_(services),
      restart_(restart),
      watch_(new ServerWatch(
          [&services] { return services.processes.findProcessesOf(serverProgram(services)); },
          this)),
      log_(new ServerLogFollower(programFile(services, kServerLog), this)),
      lookAgain_(new QTimer(this)),
      query_(new platform::ServerQueryClient(this)),
      queryTimer_(new QTimer(this)),
      queryInterval_(kQueryMilliseconds) {
    ui_->setupUi(this);
    ui_->Text1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui_->Text1->setPlaceholderText(QStringLiteral("Журнала server_log.txt пока нет"));
    ui_->List1->setColumnWidth(0, 90);
    ui_->List1->setColumnWidth(1, 120);
    ui_->List2->setColumnWidth(0, 50);
    ui_->List2->setColumnWidth(1, 220);

    // Single-shot: lookAgainSoon starts it only when idle, so the first event of a burst schedules
    // one rescan 250 ms later and later events join it.
    lookAgain_->setSingleShot(true);
    lookAgain_->setInterval(kLookAgainMilliseconds);
    connect(lookAgain_, &QTimer::timeout, watch_, &ServerWatch::rescan);

    connect(watch_, &ServerWatch::changed, this, [this] { showState(); });
    connect(log_, &ServerLogFollower::linesReset, this, [this] { reloadLog(); });
    connect(log_, &ServerLogFollower::linesAdded, this, [this](int count) {
        showLogLines(count);
        // A server that starts or stops says so in its log.
        lookAgainSoon();
    });
    connect(log_, &ServerLogFollower::presenceChanged, this, [this] { lookAgainSoon(); });
    connect(log_, &ServerLogFollower::folderChanged, this, [this] {
        // A folder change may mean a new server.cfg, so the mode and port are read again.
        showConfig();
        lookAgainSoon();
    });

    connect(ui_->Command1, &QPushButton::clicked, this, [this] { startServer(); });
    connect(ui_->Command2, &QPushButton::clicked, this, [this] { stopServer(); });
    connect(ui_->Command3, &QPushButton::clicked, this, [this] { restartServer(); });
    connect(ui_->Command4, &QPushButton::clicked, this, &QWidget::close);

    // Each step of the restart machinery, whether OK or this window asked for it, may change
    // what runs; a close it sends is no surprise.
    watch_->setStopUnderWay([this] { return closing(restart_); });
    connect(&restart_, &ServerRestart::pendingChanged, this, [this](bool pending) {
        // The watch is told when a stop or restart begins, from either window. The end of an
        // operation only rescans.
        if (pending && closing(restart_)) watch_->expectStop();
        watch_->rescan();
        showState();
    });
    // Start and stop results rescan at once instead of after the debounce.
    connect(&restart_, &ServerRestart::serverStarted, watch_, &ServerWatch::rescan);
    connect(&restart_, &ServerRestart::serverStopped, watch_, &ServerWatch::rescan);

    followAnswers();
    connect(queryTimer_, &QTimer::timeout, this, [this] { askServer(); });
    // The window is not yet visible, so this fills the state and sets the answer labels to their
    // not-running texts without asking.
    showState();
}

ServerStateWindow::~ServerStateWindow() = default;

void ServerStateWindow::openStateWindow() {
    // Clears only the minimised flag, keeping any maximised state.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    // Placed once; later openings keep the window's current position.
    if (!placed_) {
        placed_ = true;
        placeBesideMainWindow();
    }
    show();
    raise();
    activateWindow();
}

void ServerStateWindow::placeBesideMainWindow() {
    // Beside the main window where the screen has room, so that neither hides the other;
    // otherwise where the window system puts a dialog.
    const QWidget* main = parentWidget();
    if (main == nullptr || main->screen() == nullptr) return;
    const QRect screen = main->screen()->availableGeometry();
    const QRect frame = main->frameGeometry();
    constexpr int kGap = 8;
    // Example: with a screen from top 0 to bottom 1079 and a 400-high dialog, a main window at top
    // 900 gives top 679, keeping the dialog on screen. max keeps the range valid when the dialog
    // is taller than the screen.
    const int top =
        std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() - height()));
    // The right side is tried first, then the left. With room on neither side, the dialog is not
    // moved.
    if (frame.right() + kGap + width() <= screen.right()) {
        move(frame.right() + kGap, top);
    } else if (frame.left() - kGap - width() >= screen.left()) {
        move(frame.left() - kGap - width(), top);
    }
}

void ServerStateWindow::setQueryInterval(int milliseconds) {
    queryInterval_ = milliseconds;
    // While quick asks run, the new interval is only stored. askServer or an answer applies it
    // when the quick phase ends.
    if (quickAsks_ == 0) queryTimer_->setInterval(queryInterval_);
}

void ServerStateWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring from minimised also shows the window, but following already runs then, so nothing
    // is reset.
    if (log_->following()) return;
    // The config is read before showState, so port_ is current when the first query goes out.
    showConfig();
    log_->start();
    watch_->rescan();
    showState();
}

void ServerStateWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Minimised, the window stays open and keeps following; closed, it reads and asks nothing.
    if (isVisible()) return;
    // The look-again timer stops too, so no rescan lands after the window is closed.
    lookAgain_->stop();
    queryTimer_->stop();
    log_->stop();
}

void ServerStateWindow::startServer() { restart_.requestStart(this); }

void ServerStateWindow::stopServer() {
    if (!services_.messages.ask(
            this, kProgramTitle,
            QStringLiteral("Остановить сервер? Игроки на нём будут отключены."))) {
        return;
    }
    // Called here as well, because pendingChanged fires only when an operation begins. A stop that
    // joins a pending one would otherwise not reach the watch.
    watch_->expectStop();
    restart_.requestStop();
    showState();
}

void ServerStateWindow::restartServer() {
    // A refused restart closes nothing, so no stop is expected then.
    if (restart_.requestRestart(this)) watch_->expectStop();
    showState();
}

void ServerStateWindow::showState() {
    Ui::Form4& ui = *ui_;
    QString state;
    switch (watch_->state()) {
        case ServerWatch::State::Running:
            state = QStringLiteral("работает");
            setTextColour(*ui.Label2, QColor(0, 128, 0));
            break;
        case ServerWatch::State::Stopped:
            state = QStringLiteral("остановлен");
            // The normal palette colour undoes a green or red set earlier.
            setTextColour(*ui.Label2, palette().color(QPalette::WindowText));
            break;
        case ServerWatch::State::StoppedUnexpectedly:
            state = QStringLiteral("остановлен неожиданно (%1)")
                        .arg(watch_->stoppedAt().toString(kTimeFormat));
            setTextColour(*ui.Label2, QColor(192, 0, 0));
            break;
    }
    switch (restart_.pendingAction()) {
        case ServerRestart::Action::Restart:
            state += QStringLiteral(", идёт перезапуск…");
            break;
        case ServerRestart::Action::Stop:
            state += QStringLiteral(", идёт остановка…");
            break;
        case ServerRestart::Action::Start:
            state += QStringLiteral(", идёт запуск…");
            break;
        case ServerRestart::Action::None:
            break;
    }
    ui.Label2->setText(state);

    // The process list is rebuilt from scratch on every call.
    ui.List1->clear();
    for (const platform::ServerProcess& process : watch_->processes()) {
        auto* row = new QTreeWidgetItem(ui.List1);
        row->setText(0, QString::number(process.pid));
        row->setText(
            1, process.throughWine ? QStringLiteral("через Wine") : QStringLiteral("напрямую"));
        row->setText(2, timeText(process.started));
    }

    const bool running = watch_->state() == ServerWatch::State::Running;
    // Start is offered only while no server runs and Stop only while one does. Restart is left as
    // it is.
    ui.Command1->setEnabled(!running);
    ui.Command2->setEnabled(running);

    // Asked only while someone looks and there is a server to answer.
    if (running && isVisible()) {
        // An active timer means queries already run. Only a newly seen running server starts the
        // quick phase and an immediate ask.
        if (!queryTimer_->isActive()) {
            quickAsks_ = kQuickAsks;
            // min keeps a shorter configured interval from being slowed down by the quick one.
            queryTimer_->start(std::min(kQuickQueryMilliseconds, queryInterval_));
            askServer();
        }
    } else {
        queryTimer_->stop();
        // With the timer stopped, the answer handlers also drop any late replies.
        showNoAnswer();
    }
}

void ServerStateWindow::showConfig() {
    const std::filesystem::path configFile = programFile(services_, kServerConfig);
    const ServerConfigValues config = readServerConfigValues(configFile);
    // The presence test decides the missing-file text. A present file with no gamemode0 line shows
    // the not-specified text.
    if (!platform::findFile(configFile)) {
        ui_->Label4->setText(QStringLiteral("файла server.cfg нет"));
    } else if (!config.gameMode) {
        ui_->Label4->setText(QStringLiteral("не указан"));
    } else {
        ui_->Label4->setText(platform::fromAnsiString(*config.gameMode));
    }
    const bool portChanged = config.port != port_;
    port_ = config.port;
    // With queries running, a changed port is asked at once instead of waiting a whole interval.
    if (portChanged && queryTimer_->isActive()) askServer();
    ui_->Frame1->setTitle(QStringLiteral("Сервер в сети (127.0.0.1:%1)").arg(port_));
}

void ServerStateWindow::askServer() {
    // Each ask in the quick phase counts down, and the one that reaches zero sets the normal
    // interval.
    if (quickAsks_ > 0 && --quickAsks_ == 0) queryTimer_->setInterval(queryInterval_);
    // The server asked is always the local one, on the port read from server.cfg.
    const platform::query::Endpoint server{{127, 0, 0, 1}, port_};
    query_->requestInformation(server);
    query_->requestDetailedPlayers(server);
}

void ServerStateWindow::followAnswers() {
    connect(query_, &platform::ServerQueryClient::informationReceived, this,
            [this](const platform::query::ServerInformation& information) {
                // Answers that come after the timer stopped are dropped, so a late reply cannot
                // overwrite the not-running texts.
                if (!queryTimer_->isActive()) return;  // came after the server stopped
                // Any information answer ends the quick phase early.
                if (quickAsks_ > 0) {
                    quickAsks_ = 0;
                    queryTimer_->setInterval(queryInterval_);
                }
                ui_->Label7->setText(answerText(information.hostName));
                ui_->Label9->setText(
                    QStringLiteral("%1 / %2").arg(information.players).arg(information.maxPlayers));
                ui_->Label11->setText(answerText(information.gameMode));
                ui_->Label13->setText(answerText(information.language));
            });
    connect(query_, &platform::ServerQueryClient::detailedPlayersReceived, this,
            [this](const std::vector<platform::query::DetailedPlayer>& players) {
                if (!queryTimer_->isActive()) return;
                ui_->List2->clear();
                for (const platform::query::DetailedPlayer& player : players) {
                    auto* row = new QTreeWidgetItem(ui_->List2);
                    row->setText(0, QString::number(player.id));
                    row->setText(1, platform::fromAnsiString(player.name));
                    row->setText(2, QString::number(player.score));
                    row->setText(3, QString::number(player.ping));
                }
            });
    connect(query_, &platform::ServerQueryClient::noAnswer, this,
            [this](platform::query::Opcode opcode) {
                // Silence on the information request clears the labels. Silence on the players
                // request only empties the list.
                if (opcode == platform::query::Opcode::Information) {
                    const QString none = QStringLiteral("нет ответа");
                    ui_->Label7->setText(none);
                    ui_->Label9->setText(kNothing);
                    ui_->Label11->setText(kNothing);
                    ui_->Label13->setText(kNothing);
                } else {
                    ui_->List2->clear();
                }
            });
}

void ServerStateWindow::showNoAnswer() {
    ui_->Label7->setText(QStringLiteral("сервер не запущен"));
    ui_->Label9->setText(kNothing);
    ui_->Label11->setText(kNothing);
    ui_->Label13->setText(kNothing);
    ui_->List2->clear();
}

void ServerStateWindow::reloadLog() {
    // Used on a reset: the whole text is rebuilt from the kept lines and scrolled to the newest.
    ui_->Text1->setPlainText(log_->lines().join(QLatin1Char('\n')));
    ui_->Text1->verticalScrollBar()->setValue(ui_->Text1->verticalScrollBar()->maximum());
}

void ServerStateWindow::showLogLines(int count) {
    const QStringList& lines = log_->lines();
    // The follower's count is never more than the lines it keeps, so the loop starts inside the
    // list.
    for (qsizetype i = lines.size() - count; i < lines.size(); ++i) {
        ui_->Text1->appendPlainText(lines[i]);
    }
}

void ServerStateWindow::lookAgainSoon() {
    // An active timer is not restarted, so a steady stream of events still gives one rescan every
    // 250 ms instead of postponing it indefinitely.
    if (!lookAgain_->isActive()) lookAgain_->start();
}

}  // namespace corvanel
