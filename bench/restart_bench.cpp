// The restart's downtime with real processes: from the moment the old server has exited to
// the new one's start, for a stand-in server that stops at once and one that takes 1 s. The
// restart waits at least three ticks of 100 ms after its close request, then starts the new
// server on the first tick after the old one has gone.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "bench/program_folder.h"
#include "corvanel/server/server_restart.h"
#include "corvanel/shell/desktop_services.h"
#include "platform/process.h"

#ifndef STANDIN_SERVER_PATH
#error "STANDIN_SERVER_PATH must name the built stand-in server"
#endif

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// When a process that is not our child ends, seen through a process file descriptor.
class ExitWatch {
public:
    explicit ExitWatch(pid_t pid) : fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {
        thread_ = std::thread([this] {
            pollfd watched{fd_, POLLIN, 0};
            if (fd_ >= 0) ::poll(&watched, 1, 20000);
            exitedAt_ = Clock::now();
            done_ = true;
        });
    }
    ~ExitWatch() {
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool done() const { return done_; }
    Clock::time_point exitedAt() const { return exitedAt_; }

private:
    int fd_;
    std::atomic<bool> done_{false};
    Clock::time_point exitedAt_{};
    std::thread thread_;
};

void BM_RestartDowntime(benchmark::State& state) {
    const std::string stopDelay = std::to_string(state.range(0));
    bench::ProgramFolder folder;
    const fs::path server = folder.programFolder() / "samp03svr";
    fs::copy_file(STANDIN_SERVER_PATH, server);
    corvanel::PlatformProcesses processes;
    corvanel::Services services = folder.services();
    corvanel::Services real{services.programFolder, services.registry,    services.messages,
                            services.programEnd,    services.fileChooser, processes,
                            services.urlOpener,     services.instanceLock};
    QWidget window;
    corvanel::ServerRestart restart(window, real);
    std::optional<Clock::time_point> startedAt;
    QObject::connect(&restart, &corvanel::ServerRestart::serverStarted,
                     [&] { startedAt = Clock::now(); });

    ::setenv("STANDIN_STOP_DELAY_MS", stopDelay.c_str(), 1);
    platform::startProgram(server, {}, folder.programFolder(),
                           platform::WindowStyle::MinimizedNoActivate);
    for (auto _ : state) {
        std::vector<platform::ServerProcess> old;
        while ((old = platform::findServerProcesses(folder.programFolder())).size() != 1) {
            std::this_thread::sleep_for(5ms);
        }
        ExitWatch watch(old[0].pid);
        startedAt.reset();
        restart.requestRestart(&window);
        while (restart.pending()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(1ms);
        }
        while (!watch.done()) std::this_thread::sleep_for(1ms);
        if (!startedAt || *startedAt < watch.exitedAt()) {
            state.SkipWithError("the new server did not start after the old one had exited");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(*startedAt - watch.exitedAt()).count());
    }
    restart.requestStop();
    while (restart.pending()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    ::unsetenv("STANDIN_STOP_DELAY_MS");
    if (folder.unexpectedEvents() != 0) state.SkipWithError("a message box was shown");
}
// Argument: the stand-in's stop delay in milliseconds.
BENCHMARK(BM_RestartDowntime)
    ->Arg(0)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

}  // namespace
