// Compiled, never run, by the MinGW compiler: the settings store's header sits beside
// <windows.h> in one translation unit, and its names keep the numbers Windows gives the same
// root keys, value types and error codes (the files hold the type numbers).
// (<windows.h> defines HKEY_LOCAL_MACHINE as a cast that is no constant expression: the
// roots are checked by their documented numbers.)

#include <windows.h>

#include "platform/code_page.h"
#include "platform/ini_profile.h"
#include "platform/reg_file.h"
#include "platform/registry.h"

static_assert(platform::RootKey::ClassesRoot == 0x80000000u);
static_assert(platform::RootKey::CurrentUser == 0x80000001u);
static_assert(platform::RootKey::LocalMachine == 0x80000002u);
static_assert(platform::RootKey::Users == 0x80000003u);

static_assert(platform::ValueType::NoType == REG_NONE);
static_assert(platform::ValueType::String == REG_SZ);
static_assert(platform::ValueType::ExpandString == REG_EXPAND_SZ);
static_assert(platform::ValueType::Binary == REG_BINARY);
static_assert(platform::ValueType::Dword == REG_DWORD);
static_assert(platform::ValueType::MultiString == REG_MULTI_SZ);
static_assert(platform::ValueType::Qword == REG_QWORD);

static_assert(static_cast<long>(platform::RegResult::Ok) == ERROR_SUCCESS);
static_assert(static_cast<long>(platform::RegResult::NotFound) == ERROR_FILE_NOT_FOUND);
static_assert(static_cast<long>(platform::RegResult::AccessDenied) == ERROR_ACCESS_DENIED);
static_assert(static_cast<long>(platform::RegResult::InvalidHandle) == ERROR_INVALID_HANDLE);
static_assert(static_cast<long>(platform::RegResult::WriteFault) == ERROR_WRITE_FAULT);
static_assert(static_cast<long>(platform::RegResult::InvalidParameter) == ERROR_INVALID_PARAMETER);
static_assert(static_cast<long>(platform::RegResult::MoreData) == ERROR_MORE_DATA);
static_assert(static_cast<long>(platform::RegResult::BadStore) == ERROR_BADDB);
