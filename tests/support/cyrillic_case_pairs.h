#pragma once
// Capital and small letters of windows-1251 that name matching must treat as one: the
// Cyrillic letters outside the А..я block (Serbian, Macedonian, Ukrainian, Belarusian),
// Ё, and one pair from the main block for contrast.

namespace testsupport {

struct CasePair {
    const char* letter;  // for the failure message
    char upper;
    char lower;
};

inline constexpr CasePair kCyrillicCasePairs[] = {
    {"Ђ", '\x80', '\x90'}, {"Ѓ", '\x81', '\x83'}, {"Љ", '\x8A', '\x9A'}, {"Њ", '\x8C', '\x9C'},
    {"Ќ", '\x8D', '\x9D'}, {"Ћ", '\x8E', '\x9E'}, {"Џ", '\x8F', '\x9F'}, {"Ў", '\xA1', '\xA2'},
    {"Ј", '\xA3', '\xBC'}, {"Ґ", '\xA5', '\xB4'}, {"Ё", '\xA8', '\xB8'}, {"Є", '\xAA', '\xBA'},
    {"Ї", '\xAF', '\xBF'}, {"І", '\xB2', '\xB3'}, {"Ѕ", '\xBD', '\xBE'}, {"Я", '\xDF', '\xFF'},
};

}  // namespace testsupport
