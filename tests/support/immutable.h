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

class ImmutableGuard {
  public:
    explicit ImmutableGuard(std::filesystem::path path) : path_(std::move(path)) {
        set_ = setImmutable(true);
    }
    ~ImmutableGuard() {
        if (set_) setImmutable(false);
    }
    ImmutableGuard(const ImmutableGuard&) = delete;
    ImmutableGuard& operator=(const ImmutableGuard&) = delete;

    // False when the file system refused the attribute: the test cannot show its case.
    bool active() const { return set_; }

  private:
    bool setImmutable(bool on) const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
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

    std::filesystem::path path_;
    bool set_ = false;
};

}  // namespace testsupport
