#pragma once
// Tells a second instance of a program that a first one runs: an exclusive lock on a file,
// held for the life of the process. The system releases it when the process ends in any
// way, so a crashed instance leaves nothing behind.

#include <filesystem>

namespace platform {

class SingleInstanceLock {
public:
    explicit SingleInstanceLock(std::filesystem::path lockFile);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process now holds the lock (or already held it); false when another
    // process holds it. A lock file that cannot be created at all counts as free, so an
    // odd folder never stops the program from starting.
    bool acquire();

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace platform
