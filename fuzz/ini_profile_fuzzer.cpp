// Fuzzes the INI profile reader and writer on a real file. The input is
// section 0x1F key 0x1F value 0x1F buffer-size-byte file-content; the content is tried as it
// is and, when it has no byte-order mark, as the text of a UTF-16LE file.
// Checks: a read never exceeds the caller's buffer; a refused write leaves the file byte for
// byte; an accepted write reads back as written (after the reader's trimming and quote
// removal) and leaves every other entry of the file reading as before.

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/ini_profile.h"

namespace {
namespace fs = std::filesystem;

constexpr char kFieldEnd = '\x1f';
constexpr std::string_view kDefault = "<default>";
constexpr size_t kLargeBuffer = size_t{1} << 24;

// The file lives on a memory file system when there is one: every write is flushed to disk.
// libFuzzer ends the process without running destructors, so each run removes the folders
// that earlier runs left, those whose process is gone.
class ScratchFolder {
public:
    ScratchFolder() {
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(kPrefix)) continue;
            const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + kPrefix.size()));
            if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) fs::remove_all(entry, ec);
        }
        folder_ = base / (std::string(kPrefix) + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    fs::path file() const { return folder_ / "description.ini"; }

private:
    static constexpr std::string_view kPrefix = "corvanel-ini-fuzz-";
    fs::path folder_;
};

const fs::path& scratchFile() {
    static const ScratchFolder folder;
    static const fs::path file = folder.file();
    return file;
}

std::string_view takeField(std::string_view& input) {
    const size_t end = input.find(kFieldEnd);
    const std::string_view field = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return field;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Names are compared without case by the profile code; bytes of the upper half are taken as
// possibly equal, so this never calls two names different when the code could match them.
bool mayBeSameName(std::string_view a, std::string_view b) {
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 && y >= 0x80) continue;
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(x) != lower(y)) return false;
    }
    return true;
}

// The (section, key) pairs a reader could find in `text`, at most `limit`.
std::vector<std::pair<std::string, std::string>> entriesOf(std::string_view text, size_t limit) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string section;
    bool inSection = false;
    while (!text.empty() && entries.size() < limit) {
        const size_t end = text.find_first_of("\r\n");
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[' && line.find(']') != std::string_view::npos) {
            section = std::string(trim(line.substr(1, line.rfind(']') - 1)));
            inSection = true;
            continue;
        }
        if (inSection)
            entries.emplace_back(section, std::string(trim(line.substr(0, line.find('=')))));
    }
    return entries;
}

// What a read returns after `value` was written: one line, blanks trimmed, a pair of
// enclosing quotes removed (an empty value reads as empty, not as the default).
std::string readBackOf(std::string_view value) {
    value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
    value = trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::string read(std::string_view section, std::string_view key, size_t bufferSize) {
    return platform::getPrivateProfileString(section, key, kDefault, bufferSize, scratchFile());
}

// `entries` are the (section, key) pairs of the content's text, whatever its encoding.
void check(std::string_view section, std::string_view key, std::string_view value,
           size_t bufferSize, std::string_view content,
           const std::vector<std::pair<std::string, std::string>>& entries) {
    const fs::path& file = scratchFile();
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << content; }

    const std::string cut = read(section, key, bufferSize);
    if (bufferSize == 0 ? !cut.empty() : cut.size() > bufferSize - 1) std::abort();

    std::vector<std::string> before;
    for (const auto& [s, k] : entries) before.push_back(read(s, k, kLargeBuffer));

    if (!platform::writePrivateProfileString(section, key, value, file)) {
        if (platform::readFile(file) != std::string(content)) std::abort();
        return;
    }
    if (read(section, key, kLargeBuffer) != readBackOf(value)) std::abort();
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [s, k] = entries[i];
        if (mayBeSameName(s, section) && mayBeSameName(k, key)) continue;
        if (read(s, k, kLargeBuffer) != before[i]) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view section = takeField(input);
    const std::string_view key = takeField(input);
    const std::string_view value = takeField(input);
    size_t bufferSize = 1000;
    if (!input.empty()) {
        bufferSize = static_cast<unsigned char>(input.front());
        input.remove_prefix(1);
    }
    const std::string_view content = input;
    const auto entries = entriesOf(content, 16);
    check(section, key, value, bufferSize, content, entries);

    const bool marked = content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF") ||
                        content.starts_with("\xEF\xBB\xBF");
    if (!marked) {
        const std::string unicode =
            "\xFF\xFE" + platform::encodeUtf16(platform::ansiToUtf16(content), false);
        check(section, key, value, bufferSize, unicode, entries);
    }
    return 0;
}
