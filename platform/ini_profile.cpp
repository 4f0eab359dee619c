#include "ini_profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "files.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view trimRight(std::string_view text) {
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view trim(std::string_view text) { return trimRight(trimLeft(text)); }

// Maps each windows-1251 byte to its lower-case letter: ASCII, the Cyrillic block
// 0xC0-0xDF, and the letters of the upper half outside it (Ё, Ђ, Ѓ, Є, Ї, І, Ј, ...).
constexpr std::array<unsigned char, 256> kLowerCase = [] {
    std::array<unsigned char, 256> lower{};
    for (size_t i = 0; i < lower.size(); ++i) lower[i] = static_cast<unsigned char>(i);
    for (size_t c = 'A'; c <= 'Z'; ++c) lower[c] = static_cast<unsigned char>(c + 0x20);
    for (size_t c = 0xC0; c <= 0xDF; ++c) lower[c] = static_cast<unsigned char>(c + 0x20);
    constexpr std::array<std::array<unsigned char, 2>, 15> upperHalfPairs{{
        {0x80, 0x90},
        {0x81, 0x83},
        {0x8A, 0x9A},
        {0x8C, 0x9C},
        {0x8D, 0x9D},
        {0x8E, 0x9E},
        {0x8F, 0x9F},
        {0xA1, 0xA2},
        {0xA3, 0xBC},
        {0xA5, 0xB4},
        {0xA8, 0xB8},
        {0xAA, 0xBA},
        {0xAF, 0xBF},
        {0xB2, 0xB3},
        {0xBD, 0xBE},
    }};
    for (const auto& [upper, lowerLetter] : upperHalfPairs) lower[upper] = lowerLetter;
    return lower;
}();

bool equalNames(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (kLowerCase[static_cast<unsigned char>(a[i])] !=
            kLowerCase[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

std::string_view cutTo(std::string_view text, size_t bufferSize) {
    return text.substr(0, bufferSize == 0 ? 0 : bufferSize - 1);
}

// One line of a profile file, as offsets into the file's text and what it holds.
struct ProfileLine {
    enum class Kind { blank, comment, section, key };

    size_t begin = 0;       // first byte of the line
    size_t contentEnd = 0;  // just past the content, before the line end
    size_t end = 0;         // just past the line end (equals contentEnd on an unended last line)
    Kind kind = Kind::blank;
    std::string_view name;                  // section or key name, blanks trimmed
    std::optional<std::string_view> value;  // key value, blanks trimmed; none without '='

    bool hasLineEnd() const { return end > contentEnd; }
};

// Walks the lines of a profile file once, from the start. Lines end at CR LF, LF or CR.
class ProfileLineReader {
public:
    explicit ProfileLineReader(std::string_view text) : m_text(text) {}

    bool next(ProfileLine& line) {
        if (m_position >= m_text.size()) return false;
        line = ProfileLine{};
        line.begin = m_position;
        line.contentEnd = lineBreakFrom(m_position);
        line.end = line.contentEnd;
        if (line.end < m_text.size()) {
            line.end += (m_text[line.end] == '\r' && line.end + 1 < m_text.size() &&
                         m_text[line.end + 1] == '\n')
                            ? 2
                            : 1;
        }
        m_position = line.end;
        classify(m_text.substr(line.begin, line.contentEnd - line.begin), line);
        return true;
    }

private:
    // The first CR or LF at or after `from`, or the end of the text. Each of the two is found
    // with one memchr and remembered until the reader has passed it, so the file is scanned
    // once for each (find_first_of would call memchr once for every byte of the file).
    size_t lineBreakFrom(size_t from) {
        const auto next = [&](size_t& found, char c) {
            if (!m_scanned || (found < from)) {
                const size_t at = m_text.find(c, from);
                found = at == std::string_view::npos ? m_text.size() : at;
            }
        };
        next(m_nextCr, '\r');
        next(m_nextLf, '\n');
        m_scanned = true;
        return std::min(m_nextCr, m_nextLf);
    }

    static void classify(std::string_view content, ProfileLine& line) {
        const std::string_view text = trimLeft(content);
        if (text.empty()) {
            line.kind = ProfileLine::Kind::blank;
            return;
        }
        if (text.front() == ';') {
            line.kind = ProfileLine::Kind::comment;
            return;
        }
        // A section name runs to the last ']', so a name holding ']' reads back whole;
        // anything after it is ignored. A '[' without ']' is an ordinary line.
        if (text.front() == '[') {
            const size_t close = text.rfind(']');
            if (close != std::string_view::npos) {
                line.kind = ProfileLine::Kind::section;
                line.name = trim(text.substr(1, close - 1));
                return;
            }
        }
        line.kind = ProfileLine::Kind::key;
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos) {
            line.name = trimRight(text);
            return;
        }
        line.name = trimRight(text.substr(0, equals));
        line.value = trim(text.substr(equals + 1));
    }

    std::string_view m_text;
    size_t m_position = 0;
    bool m_scanned = false;
    size_t m_nextCr = 0;
    size_t m_nextLf = 0;
};

// The value with a matching pair of enclosing quotes removed, as the Windows reader does.
std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The text up to its first byte of `stops`, or all of it.
std::string_view upToFirst(std::string_view text, std::string_view stops) {
    return text.substr(0, text.find_first_of(stops));
}

bool holdsAny(std::string_view text, std::string_view bytes) {
    return text.find_first_of(bytes) != std::string_view::npos;
}

constexpr std::string_view kLineBreakOrNul{"\r\n\0", 3};

}  // namespace

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    const fs::path& file) {
    section = trim(section);
    key = trim(key);
    const std::optional<std::string> content = readFile(file);
    std::string_view found;
    if (content) {
        ProfileLineReader reader(*content);
        ProfileLine line;
        bool inSection = false;
        while (reader.next(line)) {
            if (line.kind == ProfileLine::Kind::section) {
                if (inSection) break;  // only the first section of that name counts
                inSection = equalNames(line.name, section);
            } else if (inSection && line.kind == ProfileLine::Kind::key &&
                       equalNames(line.name, key)) {
                // The caller reads the buffer as a C string: it ends at a NUL.
                if (line.value) found = upToFirst(withoutQuotes(*line.value), {"\0", 1});
                break;
            }
        }
    }
    return std::string(cutTo(found.empty() ? defaultValue : found, bufferSize));
}

bool writePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const fs::path& file) {
    section = trim(section);
    key = trim(key);
    if (holdsAny(section, kLineBreakOrNul) || holdsAny(key, kLineBreakOrNul) ||
        key.find('=') != std::string_view::npos ||
        (!key.empty() && (key.front() == '[' || key.front() == ';'))) {
        return false;
    }
    value = upToFirst(trimLeft(value), kLineBreakOrNul);

    std::optional<std::string> content = readFile(file);
    if (!content) {
        // Only a missing file may be created; one that exists but cannot be read is kept.
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 || errno != ENOENT) return false;
        content.emplace();
    }
    const std::string_view text = *content;

    std::string updated;
    updated.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    const auto appendEntry = [&](std::string_view name) {
        updated.append(name).append("=").append(value).append(kLineEnd);
    };

    ProfileLineReader reader(text);
    ProfileLine line;
    bool inSection = false;
    std::optional<ProfileLine> lastOfSection;  // header or last key line of the section
    while (reader.next(line)) {
        if (line.kind == ProfileLine::Kind::section) {
            if (inSection) break;  // only the first section of that name counts
            inSection = equalNames(line.name, section);
            if (inSection) lastOfSection = line;
        } else if (inSection && line.kind == ProfileLine::Kind::key) {
            if (equalNames(line.name, key)) {
                // The line keeps the stored spelling of its key; only the value changes.
                updated.append(text.substr(0, line.begin));
                appendEntry(line.name);
                updated.append(text.substr(line.end));
                return replaceFile(file, updated);
            }
            lastOfSection = line;
        }
    }

    if (lastOfSection) {
        updated.append(text.substr(0, lastOfSection->end));
        if (!lastOfSection->hasLineEnd()) updated.append(kLineEnd);
        appendEntry(key);
        updated.append(text.substr(lastOfSection->end));
    } else {
        updated.append(text);
        if (!text.empty() && text.back() != '\n' && text.back() != '\r') updated.append(kLineEnd);
        updated.append("[").append(section).append("]").append(kLineEnd);
        appendEntry(key);
    }
    return replaceFile(file, updated);
}

}  // namespace platform
