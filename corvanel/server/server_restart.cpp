/*
 * Runs one start, stop or restart at a time as a small state machine paced by timer_. arm begins
 * the Closing or Watching phase and resets the tick count. Ticks and exit notifiers drive
 * advanceClosing until every process in closing_ has exited and three ticks have passed. Then
 * startNow launches the server, and Watching checks it for ten ticks. finish is the single way
 * out, releasing the timer, the notifiers and the flags; action_ decides at the end of Closing
 * whether to start or only report a stop.
 */
#include "server_restart.h"

#include <QSocketNotifier>
#include <QWidget>

#include <unistd.h>

#include <algorithm>

#include "corvanel/common/program_messages.h"
#include "corvanel/common/services.h"
#include "server_contract.h"

namespace corvanel {

ServerRestart::ServerRestart(QWidget& owner, Services& services)
    : owner_(owner), services_(services), timer_(new QTimer(&owner)) {
    timer_->setInterval(kTickMilliseconds);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { tick(); });
}

ServerRestart::~ServerRestart() {
    // Gone with the window when it goes first; otherwise no tick may reach a dead object.
    delete timer_.data();
}

QString ServerRestart::serverName() const {
    return QString::fromStdString(serverProgram(services_).filename().string());
}

void ServerRestart::warn(const QString& text) {
    // messageParent_ is a QPointer, so if the asking window has been destroyed, warnings fall back
    // to the owner.
    QWidget* parent = messageParent_ ? messageParent_.data() : &owner_;
    showMessage(services_, parent, text, platform::MessageIcon::Warning);
}

bool ServerRestart::refuseUnstartable(QWidget* messageParent) {
    const platform::StartProblem problem =
        services_.processes.startProblemOf(serverProgram(services_));
    if (problem == platform::StartProblem::None) return false;
    // Stored before warning, so the message box opens over the asking window.
    messageParent_ = messageParent;
    QString text = QStringLiteral("Сервер ''%1'' не может быть запущен: %2.")
                       .arg(serverName(), startProblemReason(problem));
    // The note says a running server is kept, since a refused request closes nothing.
    if (!services_.processes.findProcessesOf(serverProgram(services_)).empty()) {
        text += QStringLiteral(" Работающий сервер не остановлен.");
    }
    warn(text);
    return true;
}

void ServerRestart::closeRunningServers() {
    for (const platform::ServerProcess& process :
         services_.processes.requestCloseOfServer(serverProgram(services_))) {
        // Processes are matched on pid and start time together. A reused pid is then not taken for
        // an old process, and a repeated request adds no duplicate watch.
        const bool known = std::any_of(closing_.begin(), closing_.end(), [&](const auto& p) {
            return p.pid == process.pid && p.started == process.started;
        });
        if (known) continue;
        closing_.push_back(process);
        watchExit(process);
    }
}

void ServerRestart::watchExit(const platform::ServerProcess& process) {
    const int fd = services_.processes.openExitNotifier(process);
    // Without a descriptor, the process still leaves closing_ through the per-tick isRunning
    // check, only later.
    if (fd < 0) return;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QSocketNotifier* watched = notifier.get();
    QObject::connect(watched, &QSocketNotifier::activated, this, [this, watched] {
        // Once ended, the descriptor stays readable: one wake-up is all it gives.
        watched->setEnabled(false);
        // An exit that arrives during Watching or after finish is ignored.
        if (pending() && phase_ == Phase::Closing) advanceClosing();
    });
    exitNotifiers_.push_back(std::move(notifier));
}

void ServerRestart::arm(Phase phase) {
    // pendingChanged fires only on the step from idle to pending. Re-arming a pending operation
    // only restarts the count from zero.
    const bool wasPending = pending();
    phase_ = phase;
    restartTicks_ = 0;
    timer_->start();
    if (!wasPending) emit pendingChanged(true);
}

void ServerRestart::finish() {
    const bool wasPending = pending();
    timer_->stop();
    action_ = Action::None;
    closing_.clear();
    // Each notifier is destroyed before its descriptor is closed, so it never watches a closed or
    // reused number.
    for (auto& notifier : exitNotifiers_) {
        const int fd = static_cast<int>(notifier->socket());
        notifier.reset();
        ::close(fd);
    }
    exitNotifiers_.clear();
    // Reset so the firm and kill bounds apply afresh to the next operation.
    firmSent_ = killSent_ = false;
    if (wasPending) emit pendingChanged(false);
}

bool ServerRestart::requestRestart(QWidget* messageParent) {
    if (refuseUnstartable(messageParent)) return false;
    messageParent_ = messageParent;
    // The close requests go out before arming, so the tick count measures the wait from them.
    closeRunningServers();
    action_ = Action::Restart;
    arm(Phase::Closing);
    return true;
}

bool ServerRestart::requestStart(QWidget* messageParent) {
    // A pending restart will start the server anyway, so the request is accepted without further
    // checks.
    if (pending() && phase_ == Phase::Closing && action_ != Action::Stop) return true;
    if (refuseUnstartable(messageParent)) return false;
    messageParent_ = messageParent;
    if (pending() && phase_ == Phase::Closing) {
        // The stop under way goes on; the start follows it.
        action_ = Action::Restart;
        return true;
    }
    // Pending at this point means a start in Watching. Found processes mean a server is already
    // up.
    if (pending() || !services_.processes.findProcessesOf(serverProgram(services_)).empty()) {
        return true;  // already running, or just started and watched
    }
    action_ = Action::Start;
    startNow();
    return true;
}

void ServerRestart::requestStop() {
    closeRunningServers();
    action_ = Action::Stop;
    arm(Phase::Closing);
}

void ServerRestart::startNow() {
    const platform::StartedProgram started = startServer(services_);
    // finish runs first, so pendingChanged(false) is emitted before startFailed and the warning.
    if (!started) {
        finish();
        failStart(startErrorReason(started.error));
        return;
    }
    started_ = platform::ServerProcess{started.pid, started.throughWine, started.started};
    // Re-arming resets the count, so the watch lasts kWatchTicks ticks, 10 × 100 ms, from the
    // start.
    arm(Phase::Watching);
    emit serverStarted();
}

void ServerRestart::failStart(const QString& reason) {
    const QString text =
        QStringLiteral("Сервер ''%1'' не запустился: %2.").arg(serverName(), reason);
    emit startFailed(text);
    warn(text);
}

void ServerRestart::tick() {
    ++restartTicks_;
    if (phase_ == Phase::Watching) {
        if (!services_.processes.isRunning(started_)) {
            finish();
            // Error 0 gives the text saying the server ended right after starting.
            failStart(startErrorReason(0));
        } else if (restartTicks_ >= kWatchTicks) {
            // Surviving a second ends the operation quietly, since serverStarted was already sent.
            finish();
        }
        return;
    }
    advanceClosing();
}

void ServerRestart::advanceClosing() {
    // Exited processes leave the list. An exit notifier can run this between ticks without
    // advancing the count.
    std::erase_if(closing_, [this](const platform::ServerProcess& process) {
        return !services_.processes.isRunning(process);
    });
    if (!closing_.empty()) {
        // A server that ignores the close request is not waited for forever.
        if (restartTicks_ >= kFirmCloseTick && !firmSent_) {
            firmSent_ = true;
            for (const auto& process : closing_) {
                services_.processes.requestClose(process, platform::CloseRequest::Firm);
            }
        }
        if (restartTicks_ >= kKillTick && !killSent_) {
            killSent_ = true;
            for (const auto& process : closing_) {
                services_.processes.requestClose(process, platform::CloseRequest::Kill);
            }
        }
        return;
    }
    // Even with nothing left to close, the start waits kStartTick ticks, about 300 ms after the
    // last arm.
    if (restartTicks_ < kStartTick) return;

    if (action_ == Action::Stop) {
        finish();
        emit serverStopped();
        return;
    }
    // Closing is armed only with Restart or Stop, so action_ is Restart here.
    startNow();
}

}  // namespace corvanel
