#include "registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "files.h"
#include "reg_file.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

const char* rootName(RegHandle root) {
    switch (root) {
        case RootKey::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case RootKey::CurrentUser:
            return "HKEY_CURRENT_USER";
        case RootKey::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case RootKey::Users:
            return "HKEY_USERS";
        default:
            return nullptr;
    }
}

// Key path components, empty ones dropped, joined again by "\".
std::string normalisePath(std::string_view path) {
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            if (!out.empty()) out += '\\';
            out += path.substr(start, end - start);
        }
        start = end + 1;
    }
    return out;
}

std::string joinPath(const std::string& parent, std::string_view child) {
    std::string joined = parent;
    if (!joined.empty() && !child.empty()) joined += '\\';
    joined += child;
    return normalisePath(joined);
}

const RegKeyBlock* findKey(const RegHive& hive, std::string_view path) {
    for (const auto& key : hive.keys)
        if (regNamesEqual(key.path, path)) return &key;
    return nullptr;
}

RegKeyBlock* findKey(RegHive& hive, std::string_view path) {
    for (auto& key : hive.keys)
        if (regNamesEqual(key.path, path)) return &key;
    return nullptr;
}

// A settings file larger than this is not a settings file; reading it would only exhaust
// memory (a pasted export of many thousands of keys is a few megabytes).
constexpr off_t kMaxFileSize = off_t{64} << 20;

bool holdsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The file's bytes when it is a regular file of a sane size. Opened without blocking, so a
// FIFO put in its place cannot hang the program; anything but a regular file gives nothing.
std::optional<std::string> readStoreFile(const fs::path& file, bool* missing) {
    *missing = false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *missing = errno == ENOENT;
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> content;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileSize) {
        std::string bytes(static_cast<size_t>(st.st_size), '\0');
        size_t filled = 0;
        bool failed = false;
        while (filled < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            filled += static_cast<size_t>(n);
        }
        if (!failed) {
            bytes.resize(filled);  // shrunk by another writer meanwhile
            content = std::move(bytes);
        }
    }
    ::close(fd);
    return content;
}

// The hive as stored; an absent or empty file is an empty hive (an empty file holds nothing
// a write could lose), an unreadable or unparsable one gives nothing.
std::optional<RegHive> loadHive(const fs::path& file, std::string_view root) {
    bool missing = false;
    const auto text = readStoreFile(file, &missing);
    if (!text) {
        if (missing) return RegHive{};
        return std::nullopt;
    }
    if (text->empty()) return RegHive{};
    return parseRegFile(*text, root);
}

// Creates the folder and each missing folder above it with mode 0700 whatever the umask:
// the settings hold a password, and others must not be able to swap the file.
bool createPrivateFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) break;
        if (errno != ENOENT) return false;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (::chmod(it->c_str(), 0700) != 0) return false;
    }
    return true;
}

// A writer killed while writing leaves its temporary copy beside the file; it may hold a
// password. Every writer of the file holds the lock while its copy exists, so under the
// lock any such copy is a leftover.
void removeLeftoverCopies(const fs::path& file) {
    // Appended piece by piece: "." + name draws a false -Wrestrict from GCC 12 at -O3.
    std::string prefix = ".";
    prefix += file.filename().string();
    prefix += '.';
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        // The six characters mkstemp puts in place of XXXXXX are letters and digits.
        const bool leftover =
            name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](unsigned char c) { return std::isalnum(c) != 0; });
        if (leftover) fs::remove(entry.path(), ec);
    }
}

// Runs `change` on the stored hive under the store's exclusive lock and writes the result
// back when it reports a change.
RegResult modifyHive(const fs::path& folder, const fs::path& file, std::string_view root,
                     const std::function<bool(RegHive&)>& change) {
    if (!createPrivateFolders(folder)) return RegResult::AccessDenied;
    const fs::path lockPath = fs::path(file).concat(".lock");
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return RegResult::AccessDenied;
    while (::flock(lock, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(lock);
            return RegResult::AccessDenied;
        }
    }
    removeLeftoverCopies(file);
    RegResult result = RegResult::Ok;
    auto hive = loadHive(file, root);
    if (!hive || !hive->exact) {
        result = RegResult::BadStore;
    } else if (change(*hive)) {
        if (!replaceFile(file, formatRegFile(*hive, root), 0600)) result = RegResult::WriteFault;
    }
    ::close(lock);  // releases the lock
    return result;
}

}  // namespace

Registry::Registry(fs::path folder) : folder_(std::move(folder)) {}

fs::path Registry::defaultFolder() {
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        config = fs::path(home) / ".config";
    } else {
        config = fs::current_path() / ".config";
    }
    return config / "corvanel" / "registry";
}

fs::path Registry::fileOf(RegHandle root) const {
    const char* name = rootName(root);
    return folder_ / (std::string(name != nullptr ? name : "UNKNOWN") + ".reg");
}

bool Registry::resolve(RegHandle key, OpenKey* out) const {
    if (rootName(key) != nullptr) {
        *out = OpenKey{key, {}};
        return true;
    }
    const auto it = open_.find(key);
    if (it == open_.end()) return false;
    *out = it->second;
    return true;
}

RegResult Registry::openKey(RegHandle parent, std::string_view path, RegHandle* result) {
    OpenKey base;
    if (result == nullptr || !resolve(parent, &base)) return RegResult::InvalidHandle;
    const std::string full = joinPath(base.path, path);
    if (!full.empty()) {
        const auto hive = loadHive(fileOf(base.root), rootName(base.root));
        if (!hive || findKey(*hive, full) == nullptr) return RegResult::NotFound;
    }
    *result = next_++;
    open_[*result] = OpenKey{base.root, full};
    return RegResult::Ok;
}

RegResult Registry::createKey(RegHandle parent, std::string_view path, RegHandle* result) {
    OpenKey base;
    if (result == nullptr || !resolve(parent, &base)) return RegResult::InvalidHandle;
    if (holdsLineBreakOrNul(path)) return RegResult::InvalidParameter;
    const std::string full = joinPath(base.path, path);
    if (!full.empty()) {
        const RegResult status =
            modifyHive(folder_, fileOf(base.root), rootName(base.root), [&](RegHive& hive) {
                bool changed = false;
                std::string prefix;
                size_t start = 0;
                while (start <= full.size()) {
                    size_t end = full.find('\\', start);
                    if (end == std::string::npos) end = full.size();
                    prefix = full.substr(0, end);
                    if (findKey(hive, prefix) == nullptr) {
                        hive.keys.push_back(RegKeyBlock{prefix, {}});
                        changed = true;
                    }
                    start = end + 1;
                }
                return changed;
            });
        if (status != RegResult::Ok) return status;
    }
    *result = next_++;
    open_[*result] = OpenKey{base.root, full};
    return RegResult::Ok;
}

RegResult Registry::queryValue(RegHandle key, std::string_view name, std::uint32_t* type,
                               char* data, std::uint32_t* size) {
    OpenKey open;
    if (!resolve(key, &open)) return RegResult::InvalidHandle;
    const auto hive = loadHive(fileOf(open.root), rootName(open.root));
    if (!hive) return RegResult::NotFound;
    const RegKeyBlock* block = findKey(*hive, open.path);
    if (block == nullptr) return RegResult::NotFound;
    for (const auto& value : block->values) {
        if (!regNamesEqual(value.name, name)) continue;
        const auto needed = static_cast<std::uint32_t>(value.data.size());
        if (type != nullptr) *type = value.type;
        if (data == nullptr) {
            if (size != nullptr) *size = needed;
            return RegResult::Ok;
        }
        if (size == nullptr) return RegResult::InvalidHandle;
        if (*size < needed) {
            *size = needed;
            return RegResult::MoreData;
        }
        if (needed > 0) std::memcpy(data, value.data.data(), needed);
        *size = needed;
        return RegResult::Ok;
    }
    return RegResult::NotFound;
}

RegResult Registry::setValue(RegHandle key, std::string_view name, std::uint32_t type,
                             const char* data, std::uint32_t size) {
    OpenKey open;
    if (!resolve(key, &open)) return RegResult::InvalidHandle;
    if (holdsLineBreakOrNul(name)) return RegResult::InvalidParameter;
    const std::string bytes = size > 0 && data != nullptr ? std::string(data, size) : std::string();
    return modifyHive(folder_, fileOf(open.root), rootName(open.root), [&](RegHive& hive) {
        RegKeyBlock* block = findKey(hive, open.path);
        if (block == nullptr) {
            // The key was deleted behind our handle: recreate it, as the value needs a home.
            hive.keys.push_back(RegKeyBlock{open.path, {}});
            block = &hive.keys.back();
        }
        for (auto& value : block->values) {
            if (regNamesEqual(value.name, name)) {
                if (value.type == type && value.data == bytes) return false;
                value.type = type;
                value.data = bytes;
                return true;
            }
        }
        block->values.push_back(RegValue{std::string(name), type, bytes});
        return true;
    });
}

RegResult Registry::closeKey(RegHandle key) {
    if (rootName(key) != nullptr) return RegResult::Ok;
    return open_.erase(key) == 1 ? RegResult::Ok : RegResult::InvalidHandle;
}

}  // namespace platform
