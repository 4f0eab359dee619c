#pragma once
// Child processes for the hardening tests: the writer helper started with posix_spawn, its
// standard input optionally a pipe that the test closes to give the start signal.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <string>
#include <vector>

namespace hardening {

// The writer helper built beside the tests.
inline const char* writerProgram() { return HARDENING_WRITER; }

struct Child {
    pid_t pid = -1;
    int startSignal = -1;  // write end of the child's stdin; closing it starts the child
};

inline Child startChild(const std::vector<std::string>& args, bool waitForStartSignal = false) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    Child child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (waitForStartSignal) {
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return child;
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    }
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        child.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (waitForStartSignal) {
        ::close(pipeEnds[0]);
        child.startSignal = pipeEnds[1];
    }
    return child;
}

// The child's wait status.
inline int waitChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace hardening
