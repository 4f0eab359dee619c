#pragma once
// Reading and writing of INI profile files with the results of the Windows profile calls
// GetPrivateProfileStringA and WritePrivateProfileStringA. Texts are single-byte strings in the
// ANSI code page (windows-1251); file names are native paths.
//
// Layout: "[section]" lines, each followed by "key=value" lines; lines whose first non-blank
// character is ';' are comments. Section and key names match without regard to letter case
// (ASCII and the Cyrillic letters of windows-1251). Only the first section of a name counts,
// and in it the first key of a name.
//
// A file that starts with a byte-order mark is Unicode (UTF-16LE as Notepad's "Unicode",
// UTF-16BE, or UTF-8): it is read converted to the ANSI code page (a character the code page
// lacks reads as "?") and written back in its own encoding, as the Windows calls do. Files
// without a mark are ANSI, and a new file is created in ANSI.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The value stored under `key` in `section` of `file`, cut to at most bufferSize - 1 bytes, as
// GetPrivateProfileStringA leaves it in a buffer of `bufferSize` characters. Blanks around the
// value are dropped, and so is a pair of matching quotes (" or ') enclosing it; an empty value
// gives the empty text. When the file, the section or the key is missing (or the key line has
// no '='), `defaultValue` comes back instead, without its trailing spaces, cut the same way.
std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    const std::filesystem::path& file);

// Stores `value` under `key` in `section` of `file`, like WritePrivateProfileStringA: an existing
// key gets the new value in its own line, a missing key is added after the last key of the
// section, a missing section is appended at the end, a missing file is created. All other lines
// stay as they were. The file is replaced atomically and keeps its permissions.
//
// A value is one line: it is stored up to its first line break (CR or LF) or NUL, which is what
// a later read would return, so that the rest cannot turn into entries of their own.
//
// Returns false, leaving the file as it was, when the file or its folder cannot be written or
// read, when a Unicode file holds malformed bytes, or when a name cannot be stored: a section or
// key name with a line break or NUL, or a key name with '=' or starting with '[' or ';' (it would
// read back as another entry).
bool writePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file);

}  // namespace platform
