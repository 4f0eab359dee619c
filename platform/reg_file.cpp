#include "reg_file.h"

#include <cstddef>
#include <unordered_map>

#include "code_page.h"
#include "registry.h"

namespace platform {
namespace {

constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

// Types whose data is text, held in UTF-16 in a version 5 file's hex(T): lists.
bool isTextType(std::uint32_t type) {
    return type == ValueType::String || type == ValueType::ExpandString ||
           type == ValueType::MultiString;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Splits into lines at LF, dropping a CR before it.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Reads a quoted string with \\ and \" escapes from the start of `s`; advances `s`.
std::optional<std::string> takeQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    // Runs of plain characters are copied whole, not a character at a time.
    size_t runStart = 1;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '"' && c != '\\') continue;
        out.append(s.substr(runStart, i - runStart));
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (++i == s.size()) return std::nullopt;
        out += s[i];
        runStart = i + 1;
    }
    return std::nullopt;
}

std::optional<std::string> parseHexBytes(std::string_view s) {
    std::string out;
    s = trimBlanks(s);
    while (!s.empty()) {
        if (s.size() < 2) return std::nullopt;
        const int hi = hexDigit(s[0]);
        const int lo = hexDigit(s[1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        s = trimBlanks(s.substr(2));
        if (s.empty()) break;
        if (s.front() != ',') return std::nullopt;
        s = trimBlanks(s.substr(1));
        if (s.empty()) return std::nullopt;
    }
    return out;
}

// Parses the data part after "=": a string, dword:, hex: or hex(T):.
std::optional<RegValue> parseData(std::string_view s) {
    RegValue value;
    if (!s.empty() && s.front() == '"') {
        auto text = takeQuoted(s);
        if (!text || !trimBlanks(s).empty()) return std::nullopt;
        value.type = ValueType::String;
        value.data = std::move(*text);
        return value;
    }
    if (s.starts_with("dword:")) {
        s.remove_prefix(6);
        s = trimBlanks(s);
        if (s.empty() || s.size() > 8) return std::nullopt;
        std::uint32_t n = 0;
        for (char c : s) {
            const int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            n = n * 16 + static_cast<std::uint32_t>(d);
        }
        value.type = ValueType::Dword;
        for (int i = 0; i < 4; ++i) value.data += static_cast<char>((n >> (8 * i)) & 0xFF);
        return value;
    }
    if (s.starts_with("hex:")) {
        s.remove_prefix(4);
        value.type = ValueType::Binary;
    } else if (s.starts_with("hex(")) {
        s.remove_prefix(4);
        const size_t close = s.find("):");
        if (close == 0 || close == std::string_view::npos || close > 8) return std::nullopt;
        std::uint32_t t = 0;
        for (char c : s.substr(0, close)) {
            const int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            t = t * 16 + static_cast<std::uint32_t>(d);
        }
        value.type = t;
        s.remove_prefix(close + 2);
    } else {
        return std::nullopt;
    }
    auto bytes = parseHexBytes(s);
    if (!bytes) return std::nullopt;
    value.data = std::move(*bytes);
    return value;
}

// A name as the registry compares it: every letter folded to lower case.
std::string foldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(ansiLowerCase(static_cast<unsigned char>(c)));
    return folded;
}

// Where each value of a key block sits, by folded name, so that a parse stays linear in the
// number of values (a key of thousands of values is read on every settings call). A block of
// a few values, as most are, is searched directly: a table per block would cost more than it
// saves when a pasted export brings thousands of small keys.
using ValueIndex = std::unordered_map<std::string, size_t>;
constexpr size_t kIndexedBlockSize = 16;

// A later line of the same name replaces the earlier value in its place.
void putValue(RegKeyBlock& key, ValueIndex& index, RegValue value) {
    RegValue* existing = nullptr;
    if (key.values.size() < kIndexedBlockSize) {
        for (RegValue& v : key.values) {
            if (regNamesEqual(v.name, value.name)) {
                existing = &v;
                break;
            }
        }
    } else {
        if (index.empty()) {
            for (size_t i = 0; i < key.values.size(); ++i)
                index.emplace(foldedName(key.values[i].name), i);
        }
        const auto [position, added] = index.try_emplace(foldedName(value.name), key.values.size());
        if (!added) existing = &key.values[position->second];
    }
    if (existing != nullptr) {
        existing->type = value.type;
        existing->data = std::move(value.data);
        return;
    }
    key.values.push_back(std::move(value));
}

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

void appendHex(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ',';
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
}

}  // namespace

bool regNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ansiLowerCase(static_cast<unsigned char>(a[i])) !=
            ansiLowerCase(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<RegHive> parseRegFile(std::string_view bytes, std::string_view rootName) {
    RegHive hive;
    std::string decoded;
    std::string_view text = bytes;
    if (bytes.starts_with(kUtf16LeMark)) {
        // Key and value names are ASCII punctuation around the names and data, so the text is
        // parsed in the ANSI code page like a REGEDIT4 file.
        hive.encoding = RegEncoding::Utf16Le;
        decoded = utf16ToAnsi(decodeUtf16(bytes.substr(kUtf16LeMark.size()), false, &hive.exact),
                              &hive.exact);
        text = decoded;
    }
    const auto lines = splitLines(text);
    if (lines.empty()) return std::nullopt;
    if (lines.front() == kHeader4) {
        hive.header = RegHeader::Regedit4;
    } else if (lines.front() == kHeader5) {
        hive.header = RegHeader::Regedit5;
    } else {
        return std::nullopt;
    }

    std::vector<ValueIndex> indexes;                     // one per key block, in the same order
    std::unordered_map<std::string, size_t> blockIndex;  // key blocks by folded path
    size_t current = 0;
    bool inKey = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view view = trimBlanks(lines[i]);
        if (view.empty() || view.front() == ';') continue;

        if (view.front() == '[') {
            if (view.back() != ']') return std::nullopt;
            std::string_view full = view.substr(1, view.size() - 2);
            if (full.size() < rootName.size() ||
                !regNamesEqual(full.substr(0, rootName.size()), rootName))
                return std::nullopt;
            full.remove_prefix(rootName.size());
            if (!full.empty() && full.front() != '\\') return std::nullopt;
            if (!full.empty()) full.remove_prefix(1);
            const auto [position, added] =
                blockIndex.try_emplace(foldedName(full), hive.keys.size());
            current = position->second;
            if (added) {
                hive.keys.push_back(RegKeyBlock{std::string(full), {}});
                indexes.emplace_back();
            }
            inKey = true;
            continue;
        }

        if (!inKey) return std::nullopt;
        std::string_view rest = view;
        std::string name;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else {
            auto quoted = takeQuoted(rest);
            if (!quoted) return std::nullopt;
            name = std::move(*quoted);
        }
        rest = trimBlanks(rest);
        if (rest.empty() || rest.front() != '=') return std::nullopt;
        std::string data(trimBlanks(rest.substr(1)));
        // Hex data may run on over several lines, each but the last ending in "\".
        while (data.starts_with("hex") && data.ends_with('\\') && i + 1 < lines.size()) {
            data.pop_back();
            data += trimBlanks(lines[++i]);
        }
        auto value = parseData(data);
        if (!value) return std::nullopt;
        const bool hexData = data.starts_with("hex");
        if (hive.header == RegHeader::Regedit5 && hexData && isTextType(value->type)) {
            value->data = utf16ToAnsi(decodeUtf16(value->data, false, &hive.exact), &hive.exact);
        }
        value->name = std::move(name);
        putValue(hive.keys[current], indexes[current], std::move(*value));
    }
    return hive;
}

std::string formatRegFile(const RegHive& hive, std::string_view rootName) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const bool version5 = hive.header == RegHeader::Regedit5;
    std::string out;
    out += version5 ? kHeader5 : kHeader4;
    out += "\r\n\r\n";
    for (const auto& key : hive.keys) {
        out += '[';
        out += rootName;
        if (!key.path.empty()) {
            out += '\\';
            out += key.path;
        }
        out += "]\r\n";
        for (const auto& value : key.values) {
            if (value.name.empty())
                out += '@';
            else
                appendQuoted(out, value.name);
            out += '=';
            // Windows programs store a string with its terminating NUL; regedit writes it
            // quoted all the same.
            std::string_view text = value.data;
            if (text.ends_with('\0')) text.remove_suffix(1);
            const bool plainText =
                value.type == ValueType::String &&
                text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
            if (plainText) {
                appendQuoted(out, text);
            } else if (value.type == ValueType::Dword && value.data.size() == 4) {
                std::uint32_t n = 0;
                for (int b = 3; b >= 0; --b)
                    n = (n << 8) | static_cast<unsigned char>(value.data[static_cast<size_t>(b)]);
                out += "dword:";
                for (int shift = 28; shift >= 0; shift -= 4) out += kDigits[(n >> shift) & 0xF];
            } else if (value.type == ValueType::Binary) {
                out += "hex:";
                appendHex(out, value.data);
            } else {
                out += "hex(";
                std::string type;
                std::uint32_t t = value.type;
                do {
                    type.insert(type.begin(), kDigits[t & 0xF]);
                    t >>= 4;
                } while (t != 0);
                out += type;
                out += "):";
                if (version5 && isTextType(value.type))
                    appendHex(out, encodeUtf16(ansiToUtf16(value.data), false));
                else
                    appendHex(out, value.data);
            }
            out += "\r\n";
        }
        out += "\r\n";
    }
    if (hive.encoding == RegEncoding::Utf16Le)
        return std::string(kUtf16LeMark) + encodeUtf16(ansiToUtf16(out), false);
    return out;
}

}  // namespace platform
