// The built-in windows-1251 table gives what Qt's own windows-1251 codec gives, byte for
// byte and character for character, with "?" where the codec marks a character the code
// page lacks.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/qt/ansi_codepage.h"

namespace {

constexpr const char* kCodePage = "windows-1251";

QString codecDecode(const QByteArray& bytes) {
    QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
    EXPECT_TRUE(decoder.isValid());
    return decoder.decode(bytes);
}

// Qt's encoder writes SUB (0x1A) for a character the code page lacks; the program's rule
// is "?", one per character (code point).
QByteArray codecEncode(const QString& text) {
    QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
    EXPECT_TRUE(encoder.isValid());
    QByteArray bytes = encoder.encode(text);
    const QList<uint> codePoints = text.toUcs4();
    EXPECT_EQ(bytes.size(), codePoints.size()) << "the codec wrote other than a byte a character";
    for (qsizetype i = 0; i < bytes.size() && i < codePoints.size(); ++i) {
        if (bytes[i] == '\x1a' && codePoints[i] != 0x1A) bytes[i] = '?';
    }
    return bytes;
}

QByteArray everyByte() {
    QByteArray bytes;
    for (int byte = 0; byte < 256; ++byte) bytes.append(static_cast<char>(byte));
    return bytes;
}

TEST(AnsiCodePageTest, EveryByteDecodesAsTheCodecDecodesIt) {
    const QByteArray bytes = everyByte();
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, static_cast<char>(byte));
        EXPECT_EQ(platform::fromAnsi(one), codecDecode(one)) << "byte " << byte;
    }
    EXPECT_EQ(platform::fromAnsi(bytes), codecDecode(bytes));
    EXPECT_EQ(platform::fromAnsiString(std::string_view("a\0\xff", 3)),
              codecDecode({"a\0\xff", 3}));
}

TEST(AnsiCodePageTest, EveryByteSurvivesTheRoundTripBothWays) {
    const QByteArray bytes = everyByte();
    const QString text = codecDecode(bytes);
    ASSERT_EQ(text.size(), 256);
    for (int byte = 0; byte < 256; ++byte) {
        const QString character = text.mid(byte, 1);
        EXPECT_EQ(platform::toAnsi(character), codecEncode(character)) << "byte " << byte;
        EXPECT_EQ(platform::toAnsi(character), QByteArray(1, static_cast<char>(byte)))
            << "byte " << byte;
    }
    EXPECT_EQ(platform::toAnsi(text), bytes);
    EXPECT_EQ(platform::toAnsiString(text), bytes.toStdString());
}

TEST(AnsiCodePageTest, EveryOtherCharacterEncodesAsTheCodecEncodesIt) {
    // The whole Basic Multilingual Plane but the surrogates: what the code page cannot hold
    // must become "?" just as the codec has it, with no best-fit letters of our own. The
    // codec drops the invisible formatting characters (zero-width space, byte order mark,
    // variation selectors...) outright; the program writes "?" for them as for any other
    // character the code page lacks, so that no character vanishes unnoticed from a name.
    QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
    ASSERT_TRUE(encoder.isValid());
    int dropped = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const QString character(QChar(static_cast<char16_t>(c)));
        QByteArray codec = encoder.encode(character);
        if (codec.isEmpty()) {
            ++dropped;
            const QChar::Category category = QChar::category(c);
            EXPECT_TRUE(category == QChar::Other_Format || category == QChar::Mark_NonSpacing ||
                        category == QChar::Letter_Other || category == QChar::Other_NotAssigned)
                << "the codec dropped U+" << std::hex << static_cast<unsigned>(c);
            codec = "?";
        } else if (codec == "\x1a" && c != 0x1A) {
            codec = "?";
        }
        ASSERT_EQ(platform::toAnsi(character), codec)
            << "character U+" << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_LT(dropped, 100);
}

TEST(AnsiCodePageTest, CharactersBeyondThePlaneAndBrokenPairsBecomeOneMarkEach) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QString::fromUcs4(U"a\U0001F600b"), "a?b"},
        {QString::fromUcs4(U"\U00010000\U0010FFFF"), "??"},
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), "a?b"},
        {QStringLiteral("a") + QChar(0xDC00), "a?"},
        // The codec keeps a last high surrogate back, waiting for its pair, and so loses it.
        {QStringLiteral("я") + QChar(0xD83D), "\xff?"},
        {QStringLiteral("\x1a"), "\x1a"},
        {QString(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::toAnsi(c.text), c.bytes) << c.text.toStdString();
    }
}

}  // namespace
