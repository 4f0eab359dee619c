// Stand-in for the dedicated game server (samp-server.exe), run by tests and the demo so a
// restart can be watched for real.
//
// It reads server.cfg from its working folder, logs its start, stays running until SIGTERM
// (the polite close), logs its stop and exits with 0. The log is server_log.txt in the
// working folder, one line per event, appended:
//
//   start pid=<process id> gamemode0=<text>
//   stop pid=<process id>
//
// <text> is what follows "gamemode0 " on the first line of server.cfg that begins with it, up
// to the end of that line without CR/LF, so "gamemode0 dm 1" gives "gamemode0=dm 1". It is
// empty when server.cfg or that line is missing. Each line is one write to a file opened
// with O_APPEND, so the lines of two instances never interleave.
//
// STANDIN_STOP_DELAY_MS in its environment makes it take that long to shut down after the
// close request (a real server saves its state first), still holding on until it has logged
// its stop.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "tools/standin_server/query_answerer.h"

namespace {

constexpr const char* kConfigFile = "server.cfg";
constexpr const char* kLogFile = "server_log.txt";
constexpr std::string_view kGamemodeKey = "gamemode0 ";

std::string gamemodeOfConfig() {
    std::ifstream config(kConfigFile, std::ios::binary);
    std::string line;
    while (std::getline(config, line)) {
        if (line.compare(0, kGamemodeKey.size(), kGamemodeKey) != 0) continue;
        std::string value = line.substr(kGamemodeKey.size());
        if (!value.empty() && value.back() == '\r') value.pop_back();
        return value;
    }
    return {};
}

bool appendLogLine(const std::string& line) {
    const int fd = ::open(kLogFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ssize_t written;
    do {
        written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    const bool closed = ::close(fd) == 0;
    return closed && written == static_cast<ssize_t>(line.size());
}

}  // namespace

int main() {
    // SIGTERM stays blocked and is taken with sigwait, so it can arrive at any moment after
    // this line without a handler racing the log write.
    sigset_t closeRequest;
    ::sigemptyset(&closeRequest);
    ::sigaddset(&closeRequest, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &closeRequest, nullptr);

    const std::string pid = std::to_string(::getpid());
    if (!appendLogLine("start pid=" + pid + " gamemode0=" + gamemodeOfConfig() + "\n")) {
        std::perror(kLogFile);
        return 1;
    }

    standin::startQueryAnswerer();

    int received = 0;
    while (::sigwait(&closeRequest, &received) != 0 || received != SIGTERM) {
    }
    if (const char* delay = std::getenv("STANDIN_STOP_DELAY_MS")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(delay)));
    }

    if (!appendLogLine("stop pid=" + pid + "\n")) {
        std::perror(kLogFile);
        return 1;
    }
    return 0;
}
