#include "server_watch.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>

namespace corvanel {
namespace {

// Enough to outlast the few moments an ended process may still be listed.
constexpr size_t kEndedRemembered = 16;

// A descriptor of the process that becomes readable when it ends; -1 with errno on failure.
// Called through syscall(): this C library's header declares it without C linkage.
int openProcessDescriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// A process descriptor is readable once its process has ended.
bool hasEnded(int descriptor) {
    pollfd entry{descriptor, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
}

}  // namespace

struct ServerWatch::Watched {
    platform::ServerProcess process;
    int descriptor = -1;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Watched() {
        notifier.reset();
        if (descriptor >= 0) ::close(descriptor);
    }
};

ServerWatch::ServerWatch(Finder finder, QObject* parent)
    : QObject(parent), finder_(std::move(finder)) {}

ServerWatch::~ServerWatch() = default;

std::vector<platform::ServerProcess> ServerWatch::processes() const {
    std::vector<platform::ServerProcess> list;
    for (const auto& watched : watched_) list.push_back(watched->process);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.started != b.started ? a.started < b.started : a.pid < b.pid;
    });
    return list;
}

void ServerWatch::rescan() {
    const std::vector<platform::ServerProcess> found = finder_();
    bool listChanged = false;

    // A process with a descriptor is known gone when the descriptor says so (a scan of the
    // process table may miss one for a moment); one without, when the scan no longer finds it.
    for (auto it = watched_.begin(); it != watched_.end();) {
        const auto same = std::find_if(found.begin(), found.end(), [&](const auto& process) {
            return process.pid == (*it)->process.pid && process.started == (*it)->process.started;
        });
        const int descriptor = (*it)->descriptor;
        const bool gone = descriptor >= 0 ? hasEnded(descriptor) : same == found.end();
        if (gone) {
            ended_.push_back(Identity{(*it)->process.pid, (*it)->process.started});
            it = watched_.erase(it);
            listChanged = true;
        } else {
            ++it;
        }
    }
    forgetOldEnded();
    for (const platform::ServerProcess& process : found) {
        const bool known = std::any_of(watched_.begin(), watched_.end(), [&](const auto& w) {
            return w->process.pid == process.pid && w->process.started == process.started;
        });
        if (known) continue;
        auto watched = std::make_unique<Watched>();
        watched->process = process;
        if (std::find(ended_.begin(), ended_.end(), Identity{process.pid, process.started}) !=
            ended_.end()) {
            continue;  // seen ending already, not yet gone from the process table
        }
        watched->descriptor = openProcessDescriptor(process.pid);
        if (watched->descriptor < 0 && errno == ESRCH) continue;  // ended meanwhile
        if (watched->descriptor >= 0 && hasEnded(watched->descriptor)) continue;
        if (watched->descriptor >= 0) {
            watched->notifier =
                std::make_unique<QSocketNotifier>(watched->descriptor, QSocketNotifier::Read);
            const pid_t pid = process.pid;
            connect(watched->notifier.get(), &QSocketNotifier::activated, this,
                    [this, pid] { processEnded(pid); });
        }
        watched_.push_back(std::move(watched));
        listChanged = true;
    }
    const State before = state_;
    settle();
    if (listChanged || state_ != before) emit changed();
}

void ServerWatch::expectStop() {
    if (!watched_.empty()) stopExpected_ = true;
}

void ServerWatch::processEnded(pid_t pid) {
    const auto it = std::find_if(watched_.begin(), watched_.end(), [pid](const auto& watched) {
        return watched->process.pid == pid;
    });
    if (it == watched_.end()) return;
    ended_.push_back(Identity{pid, (*it)->process.started});
    forgetOldEnded();
    // This runs inside the notifier's own signal: it is switched off now and deleted later.
    (*it)->notifier->setEnabled(false);
    (*it)->notifier.release()->deleteLater();
    watched_.erase(it);
    settle();
    emit changed();
}

void ServerWatch::forgetOldEnded() {
    if (ended_.size() > kEndedRemembered) {
        ended_.erase(ended_.begin(), ended_.end() - kEndedRemembered);
    }
}

void ServerWatch::settle() {
    if (!watched_.empty()) {
        state_ = State::Running;
        return;
    }
    if (state_ == State::Running) {
        // The last process is gone: asked to by this program, or on its own.
        const bool expected = stopExpected_ || (stopUnderWay_ && stopUnderWay_());
        state_ = expected ? State::Stopped : State::StoppedUnexpectedly;
        if (state_ == State::StoppedUnexpectedly) stoppedAt_ = QDateTime::currentDateTime();
    }
    stopExpected_ = false;
}

}  // namespace corvanel
