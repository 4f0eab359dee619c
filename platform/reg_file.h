#pragma once
// The settings store's file format: a Windows registry export (REGEDIT4), one file per
// root key, so a user can read it, edit it and import it on Windows.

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

struct RegHive {
    std::vector<RegKeyBlock> keys;
};

// Parses a REGEDIT4 file whose keys all lie below `rootName` (e.g. "HKEY_LOCAL_MACHINE").
// Nothing comes back when the text is not such a file: callers treat it as empty and
// must not overwrite it.
std::optional<RegHive> parseRegFile(std::string_view text, std::string_view rootName);

// Formats the hive as REGEDIT4 text with CR LF line ends.
std::string formatRegFile(const RegHive& hive, std::string_view rootName);

// Case-insensitive comparison of key paths and value names (ASCII and the Cyrillic
// letters of windows-1251), as the registry matches them.
bool regNamesEqual(std::string_view a, std::string_view b);

}  // namespace platform
