/*
 * Converts between windows-1251 bytes and UTF-16 code units, between UTF-16 and its UTF-8 and
 * UTF-16 byte forms, and folds ANSI bytes to lower case. ASCII maps to itself, 0xC0-0xFF map
 * arithmetically onto U+0410-U+044F, and only 0x80-0xBF go through the 64-entry table, which both
 * directions and the case table share. Conversions that can lose data report it through an
 * optional `exact` flag that they only ever clear; the caller sets it to true beforehand.
 */
#include "code_page.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

// The upper half of windows-1251; the lower half is ASCII, 0xC0-0xFF are А..я (U+0410-U+044F).
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};

// Written once for each byte that cannot start or continue a valid UTF-8 sequence.
constexpr char16_t kReplacement = 0xFFFD;

// The small letter of a Cyrillic capital, in Unicode: Ѐ..Џ to ѐ..џ, А..Я to а..я, Ґ to ґ.
// Anything else stands for itself.
constexpr char16_t lowerCyrillic(char16_t u) {
    // Ѐ..Џ sit 0x50 below their small letters: Ё U+0401 gives ё U+0451.
    if (u >= 0x0400 && u <= 0x040F) return static_cast<char16_t>(u + 0x50);
    if (u >= 0x0410 && u <= 0x042F) return static_cast<char16_t>(u + 0x20);
    if (u == 0x0490) return 0x0491;
    return u;
}

// Each windows-1251 byte's small letter, derived from the code page itself so that every
// capital it holds (А..Я, Ё, Ђ, Ѓ, Є, Ѕ, І, Ї, Ј, Љ, Њ, Ћ, Ќ, Ў, Џ, Ґ) folds with its pair.
constexpr std::array<unsigned char, 256> kLowerCase = [] {
    // Starts as the identity, then overrides only the bytes that are capitals.
    std::array<unsigned char, 256> lower{};
    for (size_t i = 0; i < lower.size(); ++i) lower[i] = static_cast<unsigned char>(i);
    for (size_t c = 'A'; c <= 'Z'; ++c) lower[c] = static_cast<unsigned char>(c + 0x20);
    // А 0xC0 folds to а 0xE0; the whole 0xC0-0xDF block is one run of capitals.
    for (size_t c = 0xC0; c <= 0xDF; ++c) lower[c] = static_cast<unsigned char>(c + 0x20);
    // For each upper-half character with a distinct small letter, the table is searched for that
    // letter's byte. Ё is 0xA8 (U+0401); U+0451 sits at index 0x38, so 0xA8 folds to 0xB8. A small
    // letter that is not in the table leaves the byte folding to itself.
    for (size_t i = 0; i < kUpperHalf.size(); ++i) {
        const char16_t small = lowerCyrillic(kUpperHalf[i]);
        if (small == kUpperHalf[i]) continue;
        for (size_t j = 0; j < kUpperHalf.size(); ++j) {
            if (kUpperHalf[j] == small) lower[0x80 + i] = static_cast<unsigned char>(0x80 + j);
        }
    }
    return lower;
}();

// Checks Ё, Ђ, Ґ, І and Я at compile time, so a table edit that breaks a pair fails the build.
static_assert(kLowerCase[0xA8] == 0xB8 && kLowerCase[0x80] == 0x90 && kLowerCase[0xA5] == 0xB4 &&
              kLowerCase[0xB2] == 0xB3 && kLowerCase[0xDF] == 0xFF);

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Writes only false and tolerates a null flag, so callers that pass nothing pay nothing.
void clear(bool* exact) {
    if (exact != nullptr) *exact = false;
}

}  // namespace

unsigned char ansiLowerCase(unsigned char byte) { return kLowerCase[byte]; }

// 0x80-0xBF index the table from 0; 0x98 yields U+0098 from its entry.
char16_t ansiToUnicode(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return static_cast<char16_t>(0x0410 + (byte - 0xC0));
    return kUpperHalf[byte - 0x80];
}

int unicodeToAnsi(char16_t unit) {
    if (unit < 0x80) return unit;
    if (unit >= 0x0410 && unit <= 0x044F) return 0xC0 + (unit - 0x0410);
    // A linear scan of the 64 entries; U+0098 comes back as 0x98, so every byte round-trips.
    for (size_t i = 0; i < kUpperHalf.size(); ++i)
        if (kUpperHalf[i] == unit) return static_cast<int>(0x80 + i);
    return -1;
}

std::u16string ansiToUtf16(std::string_view ansi) {
    std::u16string out;
    out.reserve(ansi.size());
    for (char c : ansi) out += ansiToUnicode(static_cast<unsigned char>(c));
    return out;
}

std::string utf16ToAnsi(std::u16string_view text, bool* exact) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int byte = unicodeToAnsi(text[i]);
        if (byte >= 0) {
            out += static_cast<char>(byte);
            continue;
        }
        clear(exact);
        out += '?';
        // A valid surrogate pair stands for one character and so becomes one "?"; a lone surrogate
        // also gives one "?".
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) ++i;
    }
    return out;
}

std::u16string decodeUtf16(std::string_view bytes, bool bigEndian, bool* exact) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // Stops before a trailing odd byte, which is then dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        // Little-endian 0x41 0x00 and big-endian 0x00 0x41 both give U+0041.
        out += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    if (bytes.size() % 2 != 0) clear(exact);
    return out;
}

std::string encodeUtf16(std::u16string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t u : text) {
        const auto high = static_cast<char>(u >> 8);
        const auto low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

std::u16string decodeUtf8(std::string_view bytes, bool* exact) {
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += lead;
            ++i;
            continue;
        }
        size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t lowest = 0;
        // Leads 0x80-0xC1 and 0xF5-0xFF leave length 0 and so are rejected.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
            lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            lowest = 0x10000;
        }
        bool valid = length != 0 && i + length <= bytes.size();
        // Stops at the first byte that is not a continuation; only the lead is then consumed, so
        // that byte is read again as a lead.
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        // `lowest` rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
        valid = valid && code >= lowest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            clear(exact);
            out += kReplacement;
            ++i;
            continue;
        }
        // U+1F600 less 0x10000 is 0xF600, giving the pair 0xD83D, 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

std::string encodeUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // Only a well-formed pair is combined; a lone surrogate is encoded in the three-byte
            // form as its own value.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Combined pairs reach at most U+10FFFF, so the lead is at most 0xF4.
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

}  // namespace platform
