#pragma once
// The settings store, with the semantics of the Windows registry's "A" functions:
// open an existing key, create a key with every missing key on its path, query a value's
// type and size without a buffer or its data into one, set a value, close. Key paths and
// value names match without regard to case. Texts are bytes in the ANSI code page.
//
// Each root key lives in one REGEDIT4 file in the store's folder
// (e.g. HKEY_LOCAL_MACHINE.reg), written whole under an exclusive lock and replaced
// atomically, with permissions 0600; folders made for it get 0700. regedit's Unicode export
// ("Windows Registry Editor Version 5.00") put in its place is read and written back in its
// own form. A file that cannot be parsed reads as empty; one whose Unicode text the ANSI
// code page cannot hold reads with "?" for what it lacks; neither is ever overwritten.
// Anything but a regular file (a FIFO, a device) in the file's place is neither read nor
// written: reads find nothing and writes fail.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace platform {

using RegHandle = std::uint32_t;

// The predefined root keys: handles that are always open. Their values are those of
// Windows, and the names cannot clash with the macros of <windows.h>.
namespace RootKey {
inline constexpr RegHandle ClassesRoot = 0x80000000u;
inline constexpr RegHandle CurrentUser = 0x80000001u;
inline constexpr RegHandle LocalMachine = 0x80000002u;
inline constexpr RegHandle Users = 0x80000003u;
}  // namespace RootKey

// Value types, numbered as on Windows: the numbers are written into the files (hex(N):) and
// any other number a file holds is kept as it stands, so these are plain constants.
namespace ValueType {
inline constexpr std::uint32_t NoType = 0;
inline constexpr std::uint32_t String = 1;
inline constexpr std::uint32_t ExpandString = 2;
inline constexpr std::uint32_t Binary = 3;
inline constexpr std::uint32_t Dword = 4;
inline constexpr std::uint32_t MultiString = 7;
inline constexpr std::uint32_t Qword = 11;
}  // namespace ValueType

// What a registry call returns, with the Windows error codes as values.
enum class RegResult : long {
    Ok = 0,
    NotFound = 2,
    AccessDenied = 5,
    InvalidHandle = 6,
    WriteFault = 29,
    InvalidParameter = 87,
    MoreData = 234,
    BadStore = 1009,
};

class Registry {
public:
    // `folder` holds one file per root key.
    explicit Registry(std::filesystem::path folder);

    // ${XDG_CONFIG_HOME:-$HOME/.config}/corvanel/registry
    static std::filesystem::path defaultFolder();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path fileOf(RegHandle root) const;

    // RegOpenKeyA: a handle to an existing key; creates nothing.
    RegResult openKey(RegHandle root, std::string_view path, RegHandle* result);
    // RegCreateKeyA: a handle to the key, creating it and every missing key on its path.
    // A path holding CR, LF or NUL is refused (RegResult::InvalidParameter): the file could not
    // hold it.
    RegResult createKey(RegHandle root, std::string_view path, RegHandle* result);
    // RegQueryValueExA: without `data` gives type and size; with it copies the data when
    // *size is large enough (RegResult::MoreData and the needed size otherwise).
    RegResult queryValue(RegHandle key, std::string_view name, std::uint32_t* type, char* data,
                         std::uint32_t* size);
    // RegSetValueExA: creates or replaces the value. A name holding CR, LF or NUL is refused
    // (RegResult::InvalidParameter), as for key paths.
    RegResult setValue(RegHandle key, std::string_view name, std::uint32_t type, const char* data,
                       std::uint32_t size);
    // RegCloseKey.
    RegResult closeKey(RegHandle key);

private:
    struct OpenKey {
        RegHandle root;
        std::string path;
    };
    bool resolve(RegHandle key, OpenKey* out) const;

    std::filesystem::path folder_;
    std::map<RegHandle, OpenKey> open_;
    RegHandle next_ = 1;
};

}  // namespace platform
