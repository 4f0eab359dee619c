#pragma once
// File facilities shaped after the Windows calls the programs were designed around:
// a directory lookup of one name, a copy with overwrite, and whole-file replacement
// that never leaves a torn file behind.
//
// Server folders are often shared with a server account while the programs run as root, so
// every function here reads and writes regular files only (a FIFO, a device or a folder reads
// as unreadable and is never written), bounds what it reads, and writes through a symbolic
// link only when the link belongs to the running user or to the owner of its target (the rule
// the kernel applies to links in shared folders); a foreign link is refused with ELOOP and
// nothing changes. A write either lands whole or leaves the old file.
//
// Every function that fails leaves errno set to why, as the Windows calls leave
// GetLastError: EACCES/EPERM no permission, read-only or immutable; ENOSPC full disk; EROFS;
// EISDIR a folder in the file's place; EINVAL another kind of special file; EFBIG over the
// read bound; ELOOP a foreign symbolic link; EWOULDBLOCK the folder's write lock stayed busy.
//
// Hard links: a replaced or copied-over file gets a new inode through the rename, so other
// names of the old file keep the old content (and a planted hard link is never written to);
// an append writes to the shared file itself.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The most a read takes by default: far above any text file the programs keep (a catalogue
// of a million modes is some 16 MB), far below what would stall the program.
inline constexpr size_t kDefaultReadLimit = size_t{64} << 20;

// The largest file a copy takes (compiled game modes are a few MB at most).
inline constexpr size_t kCopyLimit = size_t{1} << 30;

// True when `path` names an existing ordinary file. A folder of that name does not count.
bool findFile(const std::filesystem::path& path);

// The whole content of a regular file, or nothing when it cannot be read, is not a regular
// file or is longer than `limit` bytes (EFBIG). Never blocks on a FIFO.
std::optional<std::string> readFile(const std::filesystem::path& path,
                                    size_t limit = kDefaultReadLimit);

// Replaces the file's content with `bytes` through a temporary file in the target's folder,
// flushed to disk, renamed over the old file, and the folder flushed after it, so a reader
// sees the old content or the new one, never a mix. An existing file keeps its mode, owner,
// group, access-control list and extended attributes; a new one gets `newFileMode` (less the
// umask). Fails, leaving everything as it was, on a read-only file or folder.
bool replaceFile(const std::filesystem::path& path, std::string_view bytes,
                 mode_t newFileMode = 0666);

// Appends `bytes` to the file, creating it with `newFileMode` (less the umask) when missing.
// The bytes land whole or not at all: after a short write the file is cut back to its old
// length.
bool appendToFile(const std::filesystem::path& path, std::string_view bytes,
                  mode_t newFileMode = 0666);

// Copies `from` to `to`, overwriting `to` through a temporary file in its folder and a rename,
// so that `to` is always the old file or the new one. When both name the same file it is left
// intact and the copy counts as done. A read-only target is not overwritten. A new target gets
// `newFileMode` (less the umask); an existing one keeps its mode, owner, group and ACL.
bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to,
              mode_t newFileMode = 0644);

// Removes the temporary files a killed writer of `file` left beside it (".name.XXXXXX").
// Only for a writer that holds the folder's write lock, so that no other writer of the
// same file is still filling one.
void removeLeftoverTemporaries(const std::filesystem::path& file);

// The write lock of one folder's files, held for the life of the object: every writer of the
// program folder's files takes it around its read-modify-write, so two programs working on
// one folder lose nothing. It is an flock on the lock file ".corvanel.lock" in the folder
// together with an flock on the folder itself; where the folder cannot hold the lock file
// (read-only, full, the name taken by a link or a folder) the folder lock alone serves, and
// every writer takes that one too. Nested locks of one folder in one process share the first.
// Waits a bounded time for another holder; `held()` is false (errno EWOULDBLOCK) when it
// stayed busy. On a file system that supports neither lock the writers go ahead unlocked,
// as they would on a folder of their own.
class FolderWriteLock {
public:
    explicit FolderWriteLock(const std::filesystem::path& folder);
    ~FolderWriteLock();
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

    bool held() const { return held_; }

    // The name of the lock file in the folder.
    static constexpr const char* kLockFileName = ".corvanel.lock";

private:
    std::string key_;
    bool held_ = false;
};

}  // namespace platform
