#pragma once
// Watches the game server of the program folder for the state window: which of its
// processes run, and whether the server went away on its own. A process is watched through
// a process descriptor that becomes readable when it ends, so watching costs nothing while
// the server runs. The processes are looked for again when the caller knows something may
// have changed (the window opens, a restart step, the server writes its log).

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace corvanel {

class ServerWatch final : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped, Running, StoppedUnexpectedly };
    using Finder = std::function<std::vector<platform::ServerProcess>()>;

    explicit ServerWatch(Finder finder, QObject* parent = nullptr);
    ~ServerWatch() override;

    // Looks for the server's processes again.
    void rescan();
    // This program has asked the running server to close: its end is no surprise.
    void expectStop();
    // Asked when the last process ends: whether this program is closing the server right now.
    void setStopUnderWay(std::function<bool()> stopUnderWay) {
        stopUnderWay_ = std::move(stopUnderWay);
    }

    State state() const { return state_; }
    // When the server was found gone without a stop from this program.
    const QDateTime& stoppedAt() const { return stoppedAt_; }
    // The running processes, oldest first.
    std::vector<platform::ServerProcess> processes() const;

signals:
    void changed();

private:
    struct Watched;
    using Identity = std::pair<pid_t, std::chrono::system_clock::time_point>;
    void processEnded(pid_t pid);
    void settle();
    void forgetOldEnded();

    Finder finder_;
    std::vector<std::unique_ptr<Watched>> watched_;
    // Processes seen ending, which the process table may still list for a moment.
    std::vector<Identity> ended_;
    State state_ = State::Stopped;
    QDateTime stoppedAt_;
    bool stopExpected_ = false;
    std::function<bool()> stopUnderWay_;
};

}  // namespace corvanel
