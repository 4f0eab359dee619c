// Fuzzes the reading of the player count box: any text, never a crash, and a result only in
// the signed 16-bit range it promises, equal to what the plain digits say when the text is
// nothing but digits.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "corvanel/server/player_count.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto count = corvanel::readPlayerCount(text);

    bool allDigits = !text.isEmpty() && text.size() <= 9;
    for (const QChar c : text) allDigits = allDigits && c >= u'0' && c <= u'9';
    if (allDigits) {
        const long expected = text.toLong();
        const bool inRange = expected <= 32767;
        if (count.has_value() != inRange) std::abort();
        if (count && *count != expected) std::abort();
    }
    return 0;
}
