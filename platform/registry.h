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

inline constexpr RegHandle HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr RegHandle HKEY_CURRENT_USER = 0x80000001u;
inline constexpr RegHandle HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr RegHandle HKEY_USERS = 0x80000003u;

inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;
inline constexpr std::uint32_t REG_QWORD = 11;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_WRITE_FAULT = 29;
inline constexpr long ERROR_INVALID_PARAMETER = 87;
inline constexpr long ERROR_MORE_DATA = 234;
inline constexpr long ERROR_BADDB = 1009;

class Registry {
public:
    // `folder` holds one file per root key.
    explicit Registry(std::filesystem::path folder);

    // ${XDG_CONFIG_HOME:-$HOME/.config}/corvanel/registry
    static std::filesystem::path defaultFolder();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path fileOf(RegHandle root) const;

    // RegOpenKeyA: a handle to an existing key; creates nothing.
    long openKey(RegHandle root, std::string_view path, RegHandle* result);
    // RegCreateKeyA: a handle to the key, creating it and every missing key on its path.
    // A path holding CR, LF or NUL is refused (ERROR_INVALID_PARAMETER): the file could not
    // hold it.
    long createKey(RegHandle root, std::string_view path, RegHandle* result);
    // RegQueryValueExA: without `data` gives type and size; with it copies the data when
    // *size is large enough (ERROR_MORE_DATA and the needed size otherwise).
    long queryValue(RegHandle key, std::string_view name, std::uint32_t* type, char* data,
                    std::uint32_t* size);
    // RegSetValueExA: creates or replaces the value. A name holding CR, LF or NUL is refused
    // (ERROR_INVALID_PARAMETER), as for key paths.
    long setValue(RegHandle key, std::string_view name, std::uint32_t type, const char* data,
                  std::uint32_t size);
    // RegCloseKey.
    long closeKey(RegHandle key);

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
