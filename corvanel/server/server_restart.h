#pragma once
// Starting, stopping and restarting the game server of the program folder, paced by the
// 100 ms ticks of a timer that lives with the main window. A restart is: a close request to every
// running server process of the folder, at least three ticks, the wait for all of them to exit
// (bounded: then they are closed firmly, then killed), and the new start, which is watched for a
// second so that a server that ends at once is reported. One object serves the OK command
// and any other window: there is only ever one pending operation.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

#include "platform/process.h"

class QSocketNotifier;
class QWidget;

namespace corvanel {

struct Services;

class ServerRestart : public QObject {
    Q_OBJECT
public:
    // `owner` is the main window: the tick timer is one of its children, so no tick outlives
    // it, and the warnings of OK's restart are its message boxes.
    ServerRestart(QWidget& owner, Services& services);
    ~ServerRestart() override;
    ServerRestart(const ServerRestart&) = delete;
    ServerRestart& operator=(const ServerRestart&) = delete;

    // What the pending operation will do once the old server processes are gone.
    enum class Action { None, Restart, Stop, Start };

    // Closes the running server and starts it anew; returns at once. Refused, with a warning
    // saying why and the running server left alone, when the server cannot be started. A
    // request during the pause starts the count again, so two quick OKs give one start.
    bool requestRestart(QWidget* messageParent);
    // Starts the server when none runs (at once, then watched); joins a pending stop, which
    // becomes a restart. Refused like a restart when the server cannot be started.
    bool requestStart(QWidget* messageParent);
    // Closes every running server process of the folder; a pending restart starts nothing.
    void requestStop();
    // OK's restart, with the main window's warnings.
    void requestServerRestart() { requestRestart(&owner_); }

    // The timer runs only while an operation is pending.
    bool pending() const { return timer_ && timer_->isActive(); }
    // The timer whose ticks pace the operation, for watching it from outside.
    QTimer* tickTimer() const { return timer_; }
    Action pendingAction() const { return pending() ? action_ : Action::None; }

    static constexpr int kTickMilliseconds = 100;
    static constexpr qint16 kStartTick = 3;
    // After this many ticks old processes still running are closed firmly, and killed after
    // the second bound.
    static constexpr qint16 kFirmCloseTick = 100;
    static constexpr qint16 kKillTick = 130;
    // A new server that ends within this many ticks of its start has failed to start.
    static constexpr qint16 kWatchTicks = 10;

signals:
    // The server was started (its process runs; it is watched for a second more).
    void serverStarted();
    // A stop finished: every server process of the folder has exited.
    void serverStopped();
    // A start failed; `reason` is the warning's text, already shown.
    void startFailed(const QString& reason);
    // An operation began or ended.
    void pendingChanged(bool pending);

private:
    enum class Phase { Closing, Watching };

    void tick();
    // The closing phase's step, run on every tick and as soon as an old process ends.
    void advanceClosing();
    void watchExit(const platform::ServerProcess& process);
    void closeRunningServers();
    bool refuseUnstartable(QWidget* messageParent);
    void startNow();
    void failStart(const QString& reason);
    void arm(Phase phase);
    void finish();
    void warn(const QString& text);
    QString serverName() const;

    QWidget& owner_;
    Services& services_;
    QPointer<QTimer> timer_;
    QPointer<QWidget> messageParent_;
    Action action_ = Action::None;
    Phase phase_ = Phase::Closing;
    // Ticks since the operation was last armed.
    qint16 restartTicks_ = 0;
    std::vector<platform::ServerProcess> closing_;
    // Wake the closing phase the moment an old process ends, so the new server starts
    // without waiting for the next tick.
    std::vector<std::unique_ptr<QSocketNotifier>> exitNotifiers_;
    bool firmSent_ = false;
    bool killSent_ = false;
    platform::ServerProcess started_{};
};

}  // namespace corvanel
