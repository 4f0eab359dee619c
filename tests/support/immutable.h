#pragma once
// Makes a file or folder unwritable even for root (the immutable attribute, as chattr +i)
// for the life of the guard, so that write failures can be shown in tests that run as root.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace testsupport {

// Sets or clears the immutable attribute (chattr +i / -i); false where the file system or
// the user cannot.
inline bool setImmutable(const std::filesystem::path& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

class ImmutableGuard {
public:
    explicit ImmutableGuard(std::filesystem::path path) : path_(std::move(path)) {
        set_ = setImmutable(path_, true);
    }
    ~ImmutableGuard() {
        if (set_) setImmutable(path_, false);
    }
    ImmutableGuard(const ImmutableGuard&) = delete;
    ImmutableGuard& operator=(const ImmutableGuard&) = delete;

    // False when the file system refused the attribute: the test cannot show its case.
    bool active() const { return set_; }

private:
    std::filesystem::path path_;
    bool set_ = false;
};

}  // namespace testsupport
