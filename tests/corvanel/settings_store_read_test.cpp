// Reading a setting gives the whole stored text, however long, up to its first NUL; the
// fallback when the value is missing or not a string value.

#include <gtest/gtest.h>

#include <string>

#include "corvanel/settings/settings_store.h"
#include "platform/qt/ansi_codepage.h"
#include "tests/support/corvanel_fixture.h"

namespace {

using SettingsStoreReadTest = testsupport::CorvanelTest;

void setValue(platform::Registry& registry, const char* name, std::uint32_t type,
              const std::string& data) {
    platform::RegHandle key = 0;
    registry.createKey(platform::HKEY_LOCAL_MACHINE, platform::toAnsiString(corvanel::kSettingsKey),
                       &key);
    registry.setValue(key, name, type, data.data(), static_cast<std::uint32_t>(data.size()));
    registry.closeKey(key);
}

TEST_F(SettingsStoreReadTest, WholeTextUpToNulOrFallback) {
    const std::string longText(5000, 'x');
    setValue(registry, "empty", platform::REG_SZ, "");
    setValue(registry, "short", platform::REG_SZ, platform::toAnsiString(QStringLiteral("Сервер")));
    setValue(registry, "exactlyBuffer", platform::REG_SZ, std::string(1024, 'b'));
    setValue(registry, "long", platform::REG_SZ, longText);
    setValue(registry, "withNul", platform::REG_SZ, std::string("ab\0cd", 5));
    setValue(registry, "number", platform::REG_DWORD, std::string("\x01\x00\x00\x00", 4));
    setValue(registry, "longBinary", platform::REG_BINARY, longText);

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
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storedSetting(QString::fromLatin1(c.name)), c.expected);
    }
}

}  // namespace
