/*
 * Parses the player count by hand: trims spaces and tabs, accepts the locale's or the ASCII sign,
 * reads ASCII digits before and after the locale's decimal separator, rounds half to even, then
 * checks the signed 16-bit range.
 */
#include "player_count.h"

#include <QLocale>

#include <limits>

namespace corvanel {
namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<qint16> readPlayerCount(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    const QStringView number = QStringView(text).sliced(begin, end - begin);

    const QLocale locale;
    qsizetype at = 0;
    bool negative = false;
    // The locale's sign is tried first, so a sign of more than one character is skipped whole.
    if (number.startsWith(locale.negativeSign()) || number.startsWith(u'-')) {
        negative = true;
        at = number.startsWith(locale.negativeSign()) ? locale.negativeSign().size() : 1;
    } else if (number.startsWith(locale.positiveSign()) || number.startsWith(u'+')) {
        at = number.startsWith(locale.positiveSign()) ? locale.positiveSign().size() : 1;
    }

    // The whole part, kept exact only while it can still land in range.
    constexpr long kBeyondRange = 100000;
    long whole = 0;
    qsizetype digits = 0;
    for (; at < number.size() && isDigit(number[at]); ++at, ++digits) {
        // The cap keeps whole from overflowing on long digit runs; any capped value still lies
        // outside the 16-bit range after rounding, e.g. 999999 becomes 100000 and is refused.
        whole = std::min(whole * 10 + (number[at].unicode() - u'0'), kBeyondRange);
    }

    // The fraction only decides the rounding: below a half, a half exactly, or above.
    int fractionVersusHalf = -1;
    const QString separator = locale.decimalPoint();
    if (number.sliced(at).startsWith(separator)) {
        at += separator.size();
        bool first = true;
        bool restNonZero = false;
        int firstDigit = 0;
        // Fraction digits count too, so ".5" alone is a number in a locale with "." as its
        // separator: whole 0, a half exactly, rounded to 0.
        for (; at < number.size() && isDigit(number[at]); ++at, ++digits) {
            const int digit = number[at].unicode() - u'0';
            if (first) {
                firstDigit = digit;
                first = false;
            } else if (digit != 0) {
                restNonZero = true;
            }
        }
        if (firstDigit > 5 || (firstDigit == 5 && restNonZero)) {
            fractionVersusHalf = 1;
        } else if (firstDigit == 5) {
            fractionVersusHalf = 0;
        }
    }
    // Fails when there are no digits at all, such as a bare sign, or when any character is left
    // over, such as a second separator or an inner blank.
    if (digits == 0 || at != number.size()) return std::nullopt;

    // Half to even: 2.5 stays 2, 3.5 becomes 4, 2.51 becomes 3; the sign is applied after
    // rounding, so -2.5 gives -2.
    if (fractionVersusHalf > 0 || (fractionVersusHalf == 0 && whole % 2 != 0)) ++whole;
    const long value = negative ? -whole : whole;
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max()) {
        return std::nullopt;
    }
    return static_cast<qint16>(value);
}

}  // namespace corvanel
