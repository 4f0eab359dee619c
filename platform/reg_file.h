#pragma once
// The settings store's file format: a Windows registry export, one file per root key, so a
// user can read it, edit it and import it on Windows. The store writes REGEDIT4 (ANSI text);
// it also reads regedit's default export, "Windows Registry Editor Version 5.00" in UTF-16LE
// with a byte-order mark, and writes such a file back in that same form, which regedit
// imports as it exported it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegValue {
    std::string name;  // empty for the key's default value ("@")
    std::uint32_t type = 0;
    std::string data;  // the value's exact bytes
};

struct RegKeyBlock {
    std::string path;  // below the root, components joined by "\", case as created
    std::vector<RegValue> values;
};

// The header line says how the data of string values is held in hex(T): lists: REGEDIT4 in
// the ANSI code page, version 5 in UTF-16LE.
enum class RegHeader { Regedit4, Regedit5 };
// The encoding of the file's text: ANSI bytes, or UTF-16LE after a byte-order mark.
enum class RegEncoding { Ansi, Utf16Le };

struct RegHive {
    std::vector<RegKeyBlock> keys;
    RegHeader header = RegHeader::Regedit4;
    RegEncoding encoding = RegEncoding::Ansi;
    // False when the file's Unicode text held characters the ANSI code page lacks: they read
    // as "?", and writing the hive back would lose them, so the store does not write it.
    bool exact = true;
};

// Parses a registry export whose keys all lie below `rootName` (e.g. "HKEY_LOCAL_MACHINE").
// Names and data come back in the ANSI code page whatever the file's encoding: a quoted string
// as its text (no NUL), the hex(T): data of a string type in a version 5 file converted from
// UTF-16 character for character, its terminating NUL included.
// Nothing comes back when the text is not such a file: callers treat it as empty and
// must not overwrite it.
std::optional<RegHive> parseRegFile(std::string_view text, std::string_view rootName);

// Formats the hive with the header and in the encoding it names, lines ended by CR LF.
// A ValueType::String is written as a quoted string when its text holds no CR, LF or NUL but for
// one terminating NUL, as regedit writes it (the NUL is not kept: it reads back as the text).
std::string formatRegFile(const RegHive& hive, std::string_view rootName);

// Case-insensitive comparison of key paths and value names (ASCII and the Cyrillic
// letters of windows-1251), as the registry matches them.
bool regNamesEqual(std::string_view a, std::string_view b);

}  // namespace platform
