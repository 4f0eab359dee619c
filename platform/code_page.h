#pragma once
// The ANSI code page (windows-1251) without Qt, for the parts of the platform layer that
// read files written in Unicode by Windows tools (regedit's export, Notepad's "Unicode"
// INI files) and hand their text on as ANSI bytes, as the Windows "A" calls do.

#include <string>
#include <string_view>

namespace platform {

// The Unicode character of an ANSI byte. Every byte has one (0x98, unassigned, stands for
// U+0098 as on Windows), so ANSI text always converts to Unicode without loss.
char16_t ansiToUnicode(unsigned char byte);

// The ANSI byte of a UTF-16 code unit, or -1 when the code page has no such character.
int unicodeToAnsi(char16_t unit);

// The byte's small letter: ASCII, А..Я and the other Cyrillic capitals of the code page (Ё, Ђ,
// Є, І, Ї, Ў, ...); every other byte stands for itself. The registry and the INI profile match
// key, value and section names through it, as Windows matches them without regard to case.
unsigned char ansiLowerCase(unsigned char byte);

std::u16string ansiToUtf16(std::string_view ansi);

// Characters the code page lacks become "?" (a surrogate pair one "?"), as on Windows;
// `exact`, when given, is cleared when that happened.
std::string utf16ToAnsi(std::u16string_view text, bool* exact = nullptr);

// UTF-16 bytes in either byte order, without a byte-order mark. An odd last byte is dropped
// and clears `exact`.
std::u16string decodeUtf16(std::string_view bytes, bool bigEndian, bool* exact);
std::string encodeUtf16(std::u16string_view text, bool bigEndian);

// UTF-8 bytes without a byte-order mark. A malformed sequence (overlong, a surrogate, beyond
// U+10FFFF, cut short) becomes U+FFFD and clears `exact`, so an exact decoding encodes back
// to the same bytes.
std::u16string decodeUtf8(std::string_view bytes, bool* exact);
std::string encodeUtf8(std::u16string_view text);

}  // namespace platform
