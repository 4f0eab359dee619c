// The platform layer's own windows-1251 table, used where Unicode files are read without Qt,
// agrees with Qt's codec that converts text at the program's edge.

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/code_page.h"

namespace {

TEST(AnsiCodePageTable, MatchesQtsCodecOnEveryByteBothWays) {
    QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
    ASSERT_TRUE(decoder.isValid());
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char c = static_cast<char>(byte);
        const QString decoded = decoder.decode(QByteArray(&c, 1));
        ASSERT_EQ(decoded.size(), 1);
        const char16_t unit = platform::ansiToUnicode(static_cast<unsigned char>(byte));
        // 0x98 has no character in the code page; Windows gives U+0098 for it, the codec
        // a replacement character.
        if (decoded.front() != QChar(QChar::ReplacementCharacter)) {
            EXPECT_EQ(unit, decoded.front().unicode());
        }
        EXPECT_EQ(platform::unicodeToAnsi(unit), byte);
    }
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    for (unsigned code = 0; code < 0x10000; ++code) {
        const auto unit = static_cast<char16_t>(code);
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        const int byte = platform::unicodeToAnsi(unit);
        if (byte < 0 || code == 0x98) continue;
        const QByteArray encoded = encoder.encode(QStringView(&unit, 1));
        ASSERT_EQ(encoded.size(), 1) << code;
        EXPECT_EQ(static_cast<unsigned char>(encoded[0]), byte) << code;
    }
}

TEST(AnsiCodePageTable, UnicodeTextTheCodePageLacksBecomesQuestionMarks) {
    bool exact = true;
    EXPECT_EQ(platform::utf16ToAnsi(u"Ёж日\U0001F600!", &exact),
              "\xA8\xE6?"
              "?!");
    EXPECT_FALSE(exact);
    exact = true;
    EXPECT_EQ(platform::decodeUtf8("\xD0\x81\xC0\x80\xED\xA0\x80", &exact),
              std::u16string(u"Ё\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"));
    EXPECT_FALSE(exact);
}

}  // namespace
