#pragma once
// File facilities shaped after the Windows calls the programs were designed around:
// a directory lookup of one name, a copy with overwrite, and whole-file replacement
// that never leaves a torn file behind.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// True when `path` names an existing ordinary file. A folder of that name does not count.
bool findFile(const std::filesystem::path& path);

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

// True when the file exists and is read-only: no write bit set (the Windows read-only
// attribute), or the file cannot be opened for writing (immutable, no permission).
bool isReadOnlyFile(const std::filesystem::path& path);

// Replaces the file's content with `bytes` through a temporary file in the same folder,
// flushed to disk and renamed over the old file, so a reader sees the old content or the
// new one, never a mix. An existing file keeps its permissions; a new one gets `newFileMode`
// (less the umask). Fails, leaving everything as it was, on a read-only file or folder.
bool replaceFile(const std::filesystem::path& path, std::string_view bytes,
                 mode_t newFileMode = 0666);

// Appends `bytes` to the file, creating it when missing.
bool appendToFile(const std::filesystem::path& path, std::string_view bytes);

// Copies `from` to `to`, overwriting `to`. When both name the same file it is left intact
// and the copy counts as done.
bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
