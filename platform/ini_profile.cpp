#include "ini_profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "code_page.h"
#include "files.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

template <class Char>
using View = std::basic_string_view<Char>;

// An ASCII literal in the file's character type.
template <class Char>
std::basic_string<Char> ascii(std::string_view text) {
    return std::basic_string<Char>(text.begin(), text.end());
}

template <class Char>
bool isBlank(Char c) {
    return c == Char(' ') || c == Char('\t');
}

template <class Char>
View<Char> trimLeft(View<Char> text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

template <class Char>
View<Char> trimRight(View<Char> text) {
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

template <class Char>
View<Char> trim(View<Char> text) {
    return trimRight(trimLeft(text));
}

// A character as names are compared: its lower-case ANSI letter; a Unicode character the
// code page lacks stands for itself, apart from every ANSI byte.
std::uint32_t foldedUnit(char c) { return ansiLowerCase(static_cast<unsigned char>(c)); }

std::uint32_t foldedUnit(char16_t unit) {
    const int byte = unicodeToAnsi(unit);
    return byte >= 0 ? ansiLowerCase(static_cast<unsigned char>(byte)) : 0x10000u + unit;
}

template <class Char>
bool equalNames(View<Char> a, View<Char> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldedUnit(a[i]) != foldedUnit(b[i])) return false;
    }
    return true;
}

std::string_view cutTo(std::string_view text, size_t bufferSize) {
    return text.substr(0, bufferSize == 0 ? 0 : bufferSize - 1);
}

// One line of a profile file, as offsets into the file's text and what it holds.
template <class Char>
struct ProfileLine {
    enum class Kind { Blank, Comment, Section, Key };

    size_t begin = 0;       // first character of the line
    size_t contentEnd = 0;  // just past the content, before the line end
    size_t end = 0;         // just past the line end (equals contentEnd on an unended last line)
    Kind kind = Kind::Blank;
    View<Char> name;                  // section or key name, blanks trimmed
    std::optional<View<Char>> value;  // key value, blanks trimmed; none without '='

    bool hasLineEnd() const { return end > contentEnd; }
};

// Walks the lines of a profile file once, from the start. Lines end at CR LF, LF or CR.
template <class Char>
class ProfileLineReader {
public:
    using Line = ProfileLine<Char>;

    explicit ProfileLineReader(View<Char> text) : text_(text) {}

    bool next(Line& line) {
        if (position_ >= text_.size()) return false;
        line = Line{};
        line.begin = position_;
        line.contentEnd = lineBreakFrom(position_);
        line.end = line.contentEnd;
        if (line.end < text_.size()) {
            line.end += (text_[line.end] == Char('\r') && line.end + 1 < text_.size() &&
                         text_[line.end + 1] == Char('\n'))
                            ? 2
                            : 1;
        }
        position_ = line.end;
        classify(text_.substr(line.begin, line.contentEnd - line.begin), line);
        return true;
    }

private:
    // The first CR or LF at or after `from`, or the end of the text. Each of the two is found
    // with one search and remembered until the reader has passed it, so the file is scanned
    // once for each (find_first_of would search once for every character of the file).
    size_t lineBreakFrom(size_t from) {
        const auto next = [&](size_t& found, Char c) {
            if (!scanned_ || (found < from)) {
                const size_t at = text_.find(c, from);
                found = at == View<Char>::npos ? text_.size() : at;
            }
        };
        next(nextCr_, Char('\r'));
        next(nextLf_, Char('\n'));
        scanned_ = true;
        return std::min(nextCr_, nextLf_);
    }

    static void classify(View<Char> content, Line& line) {
        const View<Char> text = trimLeft(content);
        if (text.empty()) {
            line.kind = Line::Kind::Blank;
            return;
        }
        if (text.front() == Char(';')) {
            line.kind = Line::Kind::Comment;
            return;
        }
        // A section name runs to the last ']', so a name holding ']' reads back whole;
        // anything after it is ignored. A '[' without ']' is an ordinary line.
        if (text.front() == Char('[')) {
            const size_t close = text.rfind(Char(']'));
            if (close != View<Char>::npos) {
                line.kind = Line::Kind::Section;
                line.name = trim(text.substr(1, close - 1));
                return;
            }
        }
        line.kind = Line::Kind::Key;
        const size_t equals = text.find(Char('='));
        if (equals == View<Char>::npos) {
            line.name = trimRight(text);
            return;
        }
        line.name = trimRight(text.substr(0, equals));
        line.value = trim(text.substr(equals + 1));
    }

    View<Char> text_;
    size_t position_ = 0;
    bool scanned_ = false;
    size_t nextCr_ = 0;
    size_t nextLf_ = 0;
};

// The value with a matching pair of enclosing quotes removed, as the Windows reader does.
template <class Char>
View<Char> withoutQuotes(View<Char> value) {
    if (value.size() >= 2 && (value.front() == Char('"') || value.front() == Char('\'')) &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The text up to its first character of `stops`, or all of it.
template <class Char>
View<Char> upToFirst(View<Char> text, View<Char> stops) {
    return text.substr(0, text.find_first_of(stops));
}

bool holdsAny(std::string_view text, std::string_view bytes) {
    return text.find_first_of(bytes) != std::string_view::npos;
}

constexpr std::string_view kLineBreakOrNul{"\r\n\0", 3};

// The stored value of `key` in the first section named `section`; none when the section or the
// key is missing or the key line has no '='. The caller reads the buffer as a C string: the
// value ends at a NUL.
template <class Char>
std::optional<View<Char>> findValue(View<Char> text, View<Char> section, View<Char> key) {
    ProfileLineReader<Char> reader(text);
    ProfileLine<Char> line;
    bool inSection = false;
    while (reader.next(line)) {
        if (line.kind == ProfileLine<Char>::Kind::Section) {
            if (inSection) break;  // only the first section of that name counts
            inSection = equalNames(line.name, section);
        } else if (inSection && line.kind == ProfileLine<Char>::Kind::Key &&
                   equalNames(line.name, key)) {
            if (!line.value) return std::nullopt;
            const Char nul[] = {Char(0)};
            return upToFirst(withoutQuotes(*line.value), View<Char>(nul, 1));
        }
    }
    return std::nullopt;
}

// The text of the file after storing `value` under `key` in `section` (the caller has
// checked the names and cut the value to one line).
template <class Char>
std::basic_string<Char> withEntry(View<Char> text, View<Char> section, View<Char> key,
                                  View<Char> value) {
    const std::basic_string<Char> lineEnd = ascii<Char>("\r\n");
    std::basic_string<Char> updated;
    updated.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    const auto appendEntry = [&](View<Char> name) {
        updated.append(name).append(1, Char('=')).append(value).append(lineEnd);
    };

    ProfileLineReader<Char> reader(text);
    ProfileLine<Char> line;
    bool inSection = false;
    std::optional<ProfileLine<Char>> lastOfSection;  // header or last key line of the section
    while (reader.next(line)) {
        if (line.kind == ProfileLine<Char>::Kind::Section) {
            if (inSection) break;  // only the first section of that name counts
            inSection = equalNames(line.name, section);
            if (inSection) lastOfSection = line;
        } else if (inSection && line.kind == ProfileLine<Char>::Kind::Key) {
            if (equalNames(line.name, key)) {
                // The line keeps the stored spelling of its key; only the value changes.
                updated.append(text.substr(0, line.begin));
                appendEntry(line.name);
                updated.append(text.substr(line.end));
                return updated;
            }
            lastOfSection = line;
        }
    }

    if (lastOfSection) {
        updated.append(text.substr(0, lastOfSection->end));
        if (!lastOfSection->hasLineEnd()) updated.append(lineEnd);
        appendEntry(key);
        updated.append(text.substr(lastOfSection->end));
    } else {
        updated.append(text);
        if (!text.empty() && text.back() != Char('\n') && text.back() != Char('\r'))
            updated.append(lineEnd);
        updated.append(1, Char('[')).append(section).append(1, Char(']')).append(lineEnd);
        appendEntry(key);
    }
    return updated;
}

// A profile file's text in its own encoding: ANSI bytes without a byte-order mark (as
// WritePrivateProfileStringA creates files), or Unicode after one, as Notepad saves
// "Unicode" (UTF-16LE), "Unicode big endian" and "UTF-8" files.
enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be };

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

struct ProfileText {
    Encoding encoding = Encoding::Ansi;
    std::string bytes;    // the file as read, for ANSI
    std::u16string wide;  // the decoded text, for the Unicode encodings
    bool exact = true;    // false when the Unicode bytes were malformed
};

ProfileText decodeProfile(std::string content) {
    ProfileText text;
    const std::string_view view = content;
    if (view.starts_with(kUtf16LeMark)) {
        text.encoding = Encoding::Utf16Le;
        text.wide = decodeUtf16(view.substr(kUtf16LeMark.size()), false, &text.exact);
    } else if (view.starts_with(kUtf16BeMark)) {
        text.encoding = Encoding::Utf16Be;
        text.wide = decodeUtf16(view.substr(kUtf16BeMark.size()), true, &text.exact);
    } else if (view.starts_with(kUtf8Mark)) {
        text.encoding = Encoding::Utf8;
        text.wide = decodeUtf8(view.substr(kUtf8Mark.size()), &text.exact);
    } else {
        text.bytes = std::move(content);
    }
    return text;
}

std::string encodeProfile(Encoding encoding, std::u16string_view text) {
    switch (encoding) {
        case Encoding::Utf16Le:
            return std::string(kUtf16LeMark) + encodeUtf16(text, false);
        case Encoding::Utf16Be:
            return std::string(kUtf16BeMark) + encodeUtf16(text, true);
        case Encoding::Utf8:
            return std::string(kUtf8Mark) + encodeUtf8(text);
        case Encoding::Ansi:
            break;
    }
    return utf16ToAnsi(text);
}

}  // namespace

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    const fs::path& file) {
    section = trim(section);
    key = trim(key);
    if (std::optional<std::string> content = readFile(file)) {
        const ProfileText text = decodeProfile(std::move(*content));
        if (text.encoding == Encoding::Ansi) {
            if (const auto found = findValue<char>(text.bytes, section, key))
                return std::string(cutTo(*found, bufferSize));
        } else {
            const std::u16string wideSection = ansiToUtf16(section);
            const std::u16string wideKey = ansiToUtf16(key);
            if (const auto found = findValue<char16_t>(text.wide, wideSection, wideKey))
                return std::string(cutTo(utf16ToAnsi(*found), bufferSize));
        }
    }
    // Windows drops the default's trailing spaces (other blanks stay).
    while (!defaultValue.empty() && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
    return std::string(cutTo(defaultValue, bufferSize));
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
    const ProfileText text = decodeProfile(std::move(*content));
    if (text.encoding == Encoding::Ansi)
        return replaceFile(file, withEntry<char>(text.bytes, section, key, value));
    // A Unicode file is written back in its own encoding; one with malformed bytes is left
    // alone, as writing it back would change what it holds.
    if (!text.exact) return false;
    const std::u16string updated =
        withEntry<char16_t>(text.wide, ansiToUtf16(section), ansiToUtf16(key), ansiToUtf16(value));
    return replaceFile(file, encodeProfile(text.encoding, updated));
}

}  // namespace platform
