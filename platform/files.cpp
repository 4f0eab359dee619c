#include "files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace fs = std::filesystem;

namespace {

// Symbolic links followed at most, as the kernel counts them.
constexpr int kMaxLinkHops = 40;

// How long a writer waits for another holder of a folder's write lock.
constexpr auto kLockWait = std::chrono::seconds(10);

// Flags for opening a file that may turn out to be a FIFO or a device: the open never
// blocks and never makes a terminal the controlling one.
constexpr int kSafeOpen = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

bool fail(int error) {
    errno = error;
    return false;
}

// What a read or write of something that is not a regular file reports.
int notRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

// A file descriptor closed when it goes, with errno kept across that close.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            const int error = errno;
            ::close(fd_);
            errno = error;
        }
        fd_ = fd;
    }
    // Hands the descriptor over without closing it.
    int release() { return std::exchange(fd_, -1); }
    // Closes now and says whether the close itself succeeded.
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes all of `bytes` to `fd`, retrying short writes.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void syncFolder(const fs::path& folder) {
    const Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

fs::path folderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The file a write to `path` reaches: `path` itself, or the final target of the symbolic
// links at its end. Each link must belong to the running user or to the owner of the final
// target, and a missing target is created only through links of the running user's own;
// otherwise ELOOP. `st` holds the target's lstat when it exists.
struct WriteTarget {
    fs::path path;
    bool exists = false;
    struct stat st {};
};

std::optional<WriteTarget> resolveWriteTarget(const fs::path& path) {
    std::vector<uid_t> linkOwners;
    const uid_t self = ::geteuid();
    WriteTarget target;
    target.path = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        if (::lstat(target.path.c_str(), &target.st) != 0) {
            if (errno != ENOENT) return std::nullopt;
            for (const uid_t owner : linkOwners) {
                if (owner != self) return fail(ELOOP), std::nullopt;
            }
            target.exists = false;
            return target;
        }
        if (!S_ISLNK(target.st.st_mode)) {
            for (const uid_t owner : linkOwners) {
                if (owner != self && owner != target.st.st_uid) return fail(ELOOP), std::nullopt;
            }
            target.exists = true;
            return target;
        }
        linkOwners.push_back(target.st.st_uid);
        std::error_code ec;
        const fs::path next = fs::read_symlink(target.path, ec);
        if (ec) return fail(ec.value()), std::nullopt;
        target.path = next.is_absolute() ? next : target.path.parent_path() / next;
    }
    return fail(ELOOP), std::nullopt;
}

// An existing regular file may be written: it has a write bit (the Windows read-only
// attribute has none) and opens for writing (not immutable, permitted).
bool writableExisting(const fs::path& path, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) return fail(EACCES);
    const Fd fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | kSafeOpen));
    return fd.valid();
}

// Gives the new file the old one's owner, group, mode and extended attributes, the access-
// control list among them. Attributes of namespaces the user may not set are left out; a
// list that was there and cannot be kept fails the write.
bool keepAttributes(int oldFd, int newFd, const struct stat& old) {
    if (::fchown(newFd, old.st_uid, old.st_gid) != 0) {
        // Only root may give a file away; the owner's own file stays theirs anyway.
    }
    if (::fchmod(newFd, old.st_mode & 07777) != 0) return false;

    ssize_t size = ::flistxattr(oldFd, nullptr, 0);
    if (size <= 0) return true;  // none, or a file system without them
    std::string names(static_cast<size_t>(size), '\0');
    size = ::flistxattr(oldFd, names.data(), names.size());
    if (size < 0) return false;
    names.resize(static_cast<size_t>(size));
    for (size_t at = 0; at < names.size();) {
        const char* name = names.c_str() + at;
        at += std::strlen(name) + 1;
        const ssize_t valueSize = ::fgetxattr(oldFd, name, nullptr, 0);
        if (valueSize < 0) continue;
        std::string value(static_cast<size_t>(valueSize), '\0');
        const ssize_t got = ::fgetxattr(oldFd, name, value.data(), value.size());
        if (got < 0) continue;
        if (::fsetxattr(newFd, name, value.data(), static_cast<size_t>(got), 0) != 0) {
            const bool essential = std::strncmp(name, "system.posix_acl", 16) == 0 ||
                                   std::strncmp(name, "user.", 5) == 0;
            if (essential) return false;
        }
    }
    return true;
}

// Writes a new content for `target` into a temporary file beside it, flushes it, renames it
// over the target and flushes the folder. `fill` writes the content into the given descriptor.
template <typename Fill>
bool writeThroughTemporary(const WriteTarget& target, Fill fill, mode_t newFileMode) {
    Fd old;
    if (target.exists) {
        if (!S_ISREG(target.st.st_mode)) return fail(notRegularError(target.st.st_mode));
        if (!writableExisting(target.path, target.st)) return false;
        old.reset(::open(target.path.c_str(), O_RDONLY | O_NOFOLLOW | kSafeOpen));
        if (!old.valid()) return false;
    }

    const fs::path folder = folderOf(target.path);
    std::string tmpl = (folder / ("." + target.path.filename().string() + ".XXXXXX")).string();
    Fd fd(::mkostemp(tmpl.data(), O_CLOEXEC));
    if (!fd.valid()) return false;

    bool written = target.exists ? keepAttributes(old.get(), fd.get(), target.st)
                                 : ::fchmod(fd.get(), newFileMode & ~currentUmask()) == 0;
    written = written && fill(fd.get()) && ::fsync(fd.get()) == 0;
    written = fd.close() && written;
    if (!written || ::rename(tmpl.c_str(), target.path.c_str()) != 0) {
        const int error = errno;
        ::unlink(tmpl.c_str());
        return fail(error);
    }
    syncFolder(folder);
    return true;
}

// The write locks this process holds, by folder: a nested lock of the same folder shares the
// first (a second flock through another descriptor would wait for ourselves).
struct HeldLock {
    int fileFd = -1;
    int folderFd = -1;
    int depth = 0;
};

std::mutex& heldLocksMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, HeldLock>& heldLocks() {
    static std::map<std::string, HeldLock> locks;
    return locks;
}

void closeLock(HeldLock& lock) {
    for (int* fd : {&lock.fileFd, &lock.folderFd}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

// Takes an exclusive flock, waiting until `deadline`; false with errno EWOULDBLOCK when it
// stayed busy, with another errno when the file system has no such lock.
bool lockUntil(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return false;
        if (std::chrono::steady_clock::now() >= deadline) return fail(EWOULDBLOCK);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The folder's lock file, created when missing; read-only where the user may not write it
// (an flock needs no more). -1 when the folder cannot hold one.
int openLockFile(const fs::path& folder) {
    const fs::path path = folder / FolderWriteLock::kLockFileName;
    Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | kSafeOpen, 0644));
    if (!fd.valid()) fd.reset(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | kSafeOpen));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return fd.release();
}

}  // namespace

bool findFile(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> readFile(const fs::path& path, size_t limit) {
    limit = std::min(limit, size_t{SIZE_MAX - 1});
    const Fd fd(::open(path.c_str(), O_RDONLY | kSafeOpen));
    if (!fd.valid()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode)) return fail(notRegularError(st.st_mode)), std::nullopt;
    if (static_cast<unsigned long long>(st.st_size) > limit) return fail(EFBIG), std::nullopt;
    // Read straight into the string; it grows when the file is longer than its size said
    // (files under /proc say 0), up to one byte past the bound.
    std::string content(
        std::min(std::max<size_t>(static_cast<size_t>(st.st_size) + 1, 4096), limit + 1), '\0');
    size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (content.size() > limit) return fail(EFBIG), std::nullopt;
            content.resize(std::min(content.size() * 2, limit + 1));
        }
        const ssize_t n = ::read(fd.get(), content.data() + filled, content.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    content.resize(filled);
    return content;
}

bool replaceFile(const fs::path& path, std::string_view bytes, mode_t newFileMode) {
    const std::optional<WriteTarget> target = resolveWriteTarget(path);
    if (!target) return false;
    return writeThroughTemporary(
        *target, [&](int fd) { return writeAll(fd, bytes); }, newFileMode);
}

bool appendToFile(const fs::path& path, std::string_view bytes, mode_t newFileMode) {
    const std::optional<WriteTarget> target = resolveWriteTarget(path);
    if (!target) return false;
    Fd fd;
    if (target->exists) {
        if (!S_ISREG(target->st.st_mode)) return fail(notRegularError(target->st.st_mode));
        if ((target->st.st_mode & 0222) == 0) return fail(EACCES);
        fd.reset(::open(target->path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | kSafeOpen));
    } else {
        fd.reset(::open(target->path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | kSafeOpen,
                        newFileMode));
    }
    if (!fd.valid()) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return fail(notRegularError(st.st_mode));

    if (writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0) return fd.close();
    // A record is written whole or not at all: cut the file back to what it was.
    const int error = errno;
    if (target->exists) {
        if (::ftruncate(fd.get(), st.st_size) == 0) ::fsync(fd.get());
    } else {
        ::unlink(target->path.c_str());
    }
    return fail(error);
}

bool copyFile(const fs::path& from, const fs::path& to, mode_t newFileMode) {
    const Fd source(::open(from.c_str(), O_RDONLY | kSafeOpen));
    if (!source.valid()) return false;
    struct stat sourceStat {};
    if (::fstat(source.get(), &sourceStat) != 0) return false;
    if (!S_ISREG(sourceStat.st_mode)) return fail(notRegularError(sourceStat.st_mode));
    if (static_cast<unsigned long long>(sourceStat.st_size) > kCopyLimit) return fail(EFBIG);

    const std::optional<WriteTarget> target = resolveWriteTarget(to);
    if (!target) return false;
    if (target->exists && target->st.st_dev == sourceStat.st_dev &&
        target->st.st_ino == sourceStat.st_ino) {
        return true;  // the same file: it stays intact
    }
    const auto copyInto = [&](int fd) {
        std::vector<char> buffer(size_t{1} << 16);
        size_t total = 0;
        for (;;) {
            const ssize_t n = ::read(source.get(), buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (n == 0) return true;
            total += static_cast<size_t>(n);
            if (total > kCopyLimit) return fail(EFBIG);
            if (!writeAll(fd, std::string_view(buffer.data(), static_cast<size_t>(n)))) {
                return false;
            }
        }
    };
    return writeThroughTemporary(*target, copyInto, newFileMode);
}

void removeLeftoverTemporaries(const fs::path& file) {
    const std::string prefix = "." + file.filename().string() + ".";
    constexpr size_t kSuffixLength = 6;  // mkstemp's XXXXXX
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(file), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            ::unlink(it->path().c_str());
        }
    }
}

FolderWriteLock::FolderWriteLock(const fs::path& folder) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(folder, ec);
    key_ = (ec ? folder : absolute).lexically_normal().string();

    const std::lock_guard guard(heldLocksMutex());
    HeldLock& lock = heldLocks()[key_];
    if (lock.depth > 0) {
        ++lock.depth;
        held_ = true;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    lock.fileFd = openLockFile(folder);
    lock.folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool busy = false;
    for (int* fd : {&lock.fileFd, &lock.folderFd}) {
        if (*fd < 0 || lockUntil(*fd, deadline)) continue;
        busy = busy || errno == EWOULDBLOCK;
        ::close(*fd);  // no such lock on this file system: not used
        *fd = -1;
    }
    if (busy) {
        closeLock(lock);
        heldLocks().erase(key_);
        errno = EWOULDBLOCK;
        return;
    }
    lock.depth = 1;
    held_ = true;
}

FolderWriteLock::~FolderWriteLock() {
    if (!held_) return;
    const int error = errno;
    const std::lock_guard guard(heldLocksMutex());
    const auto found = heldLocks().find(key_);
    if (found != heldLocks().end() && --found->second.depth == 0) {
        closeLock(found->second);
        heldLocks().erase(found);
    }
    errno = error;
}

}  // namespace platform
