// Reading a setting gives the whole stored text, however long, up to its first NUL; the
// fallback when the value is missing or not a string value.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "corvanel/settings/settings_store.h"
#include "platform/qt/ansi_codepage.h"
#include "tests/support/corvanel_fixture.h"

namespace {

using SettingsStoreReadTest = testsupport::CorvanelTest;

void setValue(platform::Registry& registry, const char* name, std::uint32_t type,
              const std::string& data) {
    platform::RegHandle key = 0;
    // The key is opened under LocalMachine, created if it is not there yet; its name goes through
    // toAnsiString, the same conversion the text values below get.
    registry.createKey(platform::RootKey::LocalMachine,
                       platform::toAnsiString(corvanel::kSettingsKey), &key);
    // The size comes from the std::string, so an empty value is stored as empty and embedded NUL
    // bytes are stored as they are.
    registry.setValue(key, name, type, data.data(), static_cast<std::uint32_t>(data.size()));
    // Each call closes the handle it opened, so the seven writes leave no key open.
    registry.closeKey(key);
}

TEST_F(SettingsStoreReadTest, WholeTextUpToNulOrFallback) {
    // Longer than the 1024-character value below, so the cases cover text shorter than, exactly at
    // and well beyond that length.
    const std::string longText(5000, 'x');
    setValue(registry, "empty", platform::ValueType::String, "");
    setValue(registry, "short", platform::ValueType::String,
             platform::toAnsiString(QStringLiteral("Сервер")));
    setValue(registry, "exactlyBuffer", platform::ValueType::String, std::string(1024, 'b'));
    setValue(registry, "long", platform::ValueType::String, longText);
    // Five bytes with a NUL at index 2; the expected reading is "ab", so the read stops at the
    // first NUL and "cd" is dropped.
    setValue(registry, "withNul", platform::ValueType::String, std::string("ab\0cd", 5));
    // A Dword value is not a string value, so it reads as the fallback even though it holds data.
    setValue(registry, "number", platform::ValueType::Dword, std::string("\x01\x00\x00\x00", 4));
    // The same bytes as the long string but typed Binary; the type alone makes it read as the
    // fallback.
    setValue(registry, "longBinary", platform::ValueType::Binary, longText);

    // "absent" is never written. "empty" gives an empty QString, not the fallback, so an empty
    // string value still counts as present.
    const struct {
        const char* name;
        QString expected;
    } cases[] = {
        {"empty", QString()},
        {"short", QStringLiteral("Сервер")},
        {"exactlyBuffer", QString(1024, u'b')},
        {"long", QString::fromStdString(longText)},
        {"withNul", QStringLiteral("ab")},
        {"number", QStringLiteral("<missing>")},
        {"longBinary", QStringLiteral("<missing>")},
        {"absent", QStringLiteral("<missing>")},
    };
    for (const auto& c : cases) {
        // All rows share one EXPECT, so the trace puts the value name into any failure message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storedSetting(QString::fromLatin1(c.name)), c.expected);
    }
}

// A settings key exported with regedit's defaults on Windows (version 5, UTF-16LE) and put in
// place of the settings file gives its settings, and a stored setting keeps the file in that
// form.
TEST_F(SettingsStoreReadTest, RegeditsUnicodeExportGivesItsSettings) {
    const std::u16string exported =
        u"Windows Registry Editor Version 5.00\r\n\r\n"
        u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\drelwick\\Corvanel\\0.3a]\r\n"
        u"\"hostname\"=\"Сервер Ёлка\"\r\n"
        u"\"players\"=hex(1):35,00,30,00,00,00\r\n\r\n";
    // FF FE is the UTF-16LE byte-order mark. Each code unit then goes low byte first; for example
    // u'\r' (0x000D) becomes 0D 00.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : exported) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    // create_directories makes sure the parent folder exists before the file is opened, and does
    // nothing if it is already there.
    std::filesystem::create_directories(registryFile().parent_path());
    // Binary mode writes the built bytes unchanged, including the CRLFs and the zero high bytes.
    std::ofstream(registryFile(), std::ios::binary) << bytes;

    EXPECT_EQ(storedSetting(QStringLiteral("hostname")), QStringLiteral("Сервер Ёлка"));
    // A value given in the hex(1) form must also read as text, here "50", just as the quoted one
    // does.
    EXPECT_EQ(storedSetting(QStringLiteral("players")), QStringLiteral("50"));

    // Storing a new setting rewrites the file; the checks below show that the earlier values
    // survive and that the encoding is kept.
    corvanel::writeRegString(registry, platform::RootKey::LocalMachine, corvanel::kSettingsKey,
                             QStringLiteral("rcon"), QStringLiteral("пароль"));
    EXPECT_EQ(storedSetting(QStringLiteral("rcon")), QStringLiteral("пароль"));
    EXPECT_EQ(storedSetting(QStringLiteral("hostname")), QStringLiteral("Сервер Ёлка"));
    std::ifstream in(registryFile(), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    // 2 + 2 * 36 is the two BOM bytes plus the 36 UTF-16 units of "Windows Registry Editor Version
    // 5.00", the header without its CRLF.
    EXPECT_TRUE(written.starts_with(bytes.substr(0, 2 + 2 * 36))) << "UTF-16LE, version 5";
}

}  // namespace
