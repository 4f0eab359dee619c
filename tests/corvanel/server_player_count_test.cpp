// The player count read as a number: blanks, sign, the locale's decimal separator, rounding
// a half to the even neighbour, the signed 16-bit range.

#include <gtest/gtest.h>

#include <QLocale>

#include <optional>

#include "corvanel/server/player_count.h"

using corvanel::readPlayerCount;

namespace {

// A case with expected set to std::nullopt is text that readPlayerCount must refuse.
struct Case {
    const char* text;
    std::optional<qint16> expected;
};

// The default locale is switched because the results depend on it: the same "32,5" is refused here
// and read as 32 under the Russian locale. EXPECT_EQ does not stop the loop, so the old locale is
// always restored.
void expectCases(const QLocale& locale, std::initializer_list<Case> cases) {
    const QLocale old;
    QLocale::setDefault(locale);
    for (const Case& c : cases) {
        EXPECT_EQ(readPlayerCount(QString::fromUtf8(c.text)), c.expected)
            << '"' << c.text << "\" in " << locale.name().toStdString();
    }
    QLocale::setDefault(old);
}

TEST(ReadPlayerCount, PointLocale) {
    // Halves round to the even neighbour: 31.5 and 32.5 both give 32, -2.5 gives -2, and -0.5
    // gives 0. 32767.5 would round to 32768, which is outside qint16, so it is refused. Exponents,
    // inner blanks, a trailing newline and non-ASCII digits are refused too.
    expectCases(QLocale::c(), {
                                  {"32", 32},
                                  {" \t50  ", 50},
                                  {"+40", 40},
                                  {"-3", -3},
                                  {"007", 7},
                                  {"31.5", 32},
                                  {"32.5", 32},
                                  {"100.5", 100},
                                  {"100.51", 101},
                                  {"100.4999", 100},
                                  {"5.", 5},
                                  {".6", 1},
                                  {"-0.5", 0},
                                  {"-2.5", -2},
                                  {"32767", 32767},
                                  {"-32768", -32768},
                                  {"32767.5", std::nullopt},
                                  {"32768", std::nullopt},
                                  {"-32769", std::nullopt},
                                  {"99999999999999999999", std::nullopt},
                                  {"32,5", std::nullopt},
                                  {"1 2", std::nullopt},
                                  {"1e2", std::nullopt},
                                  {"abc", std::nullopt},
                                  {"", std::nullopt},
                                  {"  ", std::nullopt},
                                  {".", std::nullopt},
                                  {"-", std::nullopt},
                                  {"50\n", std::nullopt},
                                  {"٣٢", std::nullopt},
                              });
}

TEST(ReadPlayerCount, CommaLocale) {
    // In this locale the comma is the decimal separator and the point is refused; 32,5 rounds down
    // to even 32, and 33,5 rounds up to even 34.
    expectCases(QLocale(QLocale::Russian, QLocale::Russia), {
                                                                {"32,5", 32},
                                                                {"33,5", 34},
                                                                {" 50,49 ", 50},
                                                                {"50.5", std::nullopt},
                                                            });
}

}  // namespace
