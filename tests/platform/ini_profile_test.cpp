// Contract of the INI profile reader and writer: the results of GetPrivateProfileStringA and
// WritePrivateProfileStringA over real files in a temporary folder.

#include "platform/ini_profile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "tests/support/cyrillic_case_pairs.h"
#include "tests/support/immutable.h"

namespace {
namespace fs = std::filesystem;

// Each test gets its own folder under the system temp directory, named with a random number, and
// description.ini inside it; SetUp never creates the file itself.
class IniProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        folder_ = fs::temp_directory_path() / ("ini_profile_test_" + std::to_string(seed()));
        fs::create_directories(folder_);
        file_ = folder_ / "description.ini";
    }

    void TearDown() override {
        // Immutability is cleared first, because remove_all can neither delete an immutable file
        // nor remove entries from an immutable folder.
        for (const fs::path& path : immutable_) testsupport::setImmutable(path, false);
        fs::remove_all(folder_);
    }

    void put(const std::string& content) const {
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << content;
    }

    // "<missing>" makes a failed read compare unequal to every expected content.
    std::string content() const { return platform::readFile(file_).value_or("<missing>"); }

    // Makes `path` immutable until the end of the test; false where that is not possible.
    bool makeImmutable(const fs::path& path) {
        if (!testsupport::setImmutable(path, true)) return false;
        // A path is recorded only after it was made immutable, so TearDown clears only what was
        // set.
        immutable_.push_back(path);
        return true;
    }

    fs::path folder_;
    fs::path file_;
    // Paths that TearDown must make mutable again before it removes the folder.
    std::vector<fs::path> immutable_;
};

struct ReadCase {
    const char* name;
    std::optional<std::string> content;  // none: the file does not exist
    std::string section;
    std::string key;
    std::string expected;  // read with the default "0" and a buffer of 1000
};

TEST_F(IniProfileTest, ReadsValuesLikeGetPrivateProfileString) {
    const std::string longValue = std::string(600, 'a') + std::string(600, 'b');
    // The rows show the reader's rules. Names match ignoring case, both ASCII and the code page's
    // Cyrillic letters. Blanks around names and values are trimmed, and one matching pair of
    // quotes around a value is dropped. Only the first section and the first key of a name count.
    // A value stops at a NUL byte, CR, LF and CRLF all end lines, and a UTF-8 mark before the
    // first section still lets it be found.
    const std::vector<ReadCase> cases = {
        {"plain", "[dm]\r\ndesc=Deathmatch\r\n", "dm", "desc", "Deathmatch"},
        {"ASCII case", "[DeathMatch]\r\nDESC=x\r\n", "deathmatch", "Desc", "x"},
        {"Cyrillic case", "[\xC4\xCC \xA8\xC6]\r\n\xCE\xCF\xC8\xD1=x\r\n", "\xE4\xEC \xB8\xE6",
         "\xEE\xEF\xE8\xF1", "x"},
        {"Cyrillic outside the main block", "[\xAF\xB2\xA5\x80]\r\nk=x\r\n", "\xBF\xB3\xB4\x90",
         "k", "x"},
        {"blanks trimmed", " \t[ \tdm\t ] \r\n \t desc \t= \t two  words \t\r\n", " dm ", "desc ",
         "two  words"},
        {"double quotes dropped", "[dm]\r\ndesc=\"  quoted  \"\r\n", "dm", "desc", "  quoted  "},
        {"single quotes dropped", "[dm]\r\ndesc='x'\r\n", "dm", "desc", "x"},
        {"unmatched quotes kept", "[dm]\r\ndesc=\"x'\r\n", "dm", "desc", "\"x'"},
        {"lone quote kept", "[dm]\r\ndesc=\"\r\n", "dm", "desc", "\""},
        {"value holding '='", "[dm]\r\ndesc=a=b\r\n", "dm", "desc", "a=b"},
        {"comment is no entry", "[dm]\r\n;desc=old\r\n  ; desc=old\r\n", "dm", "desc", "0"},
        {"comment skipped", "[dm]\r\n; note\r\ndesc=x\r\n", "dm", "desc", "x"},
        {"text after section header", "[dm] ; note\r\ndesc=x\r\n", "dm", "desc", "x"},
        {"section name holding ']'", "[a]b]\r\ndesc=x\r\n", "a]b", "desc", "x"},
        {"missing file", std::nullopt, "dm", "desc", "0"},
        {"empty file", "", "dm", "desc", "0"},
        {"missing section", "[tdm]\r\ndesc=x\r\n", "dm", "desc", "0"},
        {"section name is not a prefix", "[dm2]\r\ndesc=x\r\n", "dm", "desc", "0"},
        {"missing key", "[dm]\r\nother=x\r\n", "dm", "desc", "0"},
        {"key of the next section", "[dm]\r\n[tdm]\r\ndesc=x\r\n", "dm", "desc", "0"},
        {"key before any section", "desc=x\r\n[dm]\r\n", "dm", "desc", "0"},
        {"only the first section of a name", "[dm]\r\na=1\r\n[DM]\r\ndesc=x\r\n", "dm", "desc",
         "0"},
        {"first key of a name", "[dm]\r\ndesc=1\r\ndesc=2\r\n", "dm", "desc", "1"},
        {"empty value is empty", "[dm]\r\ndesc=\r\n", "dm", "desc", ""},
        {"blank value is empty", "[dm]\r\ndesc=  \t\r\n", "dm", "desc", ""},
        {"empty quoted value is empty", "[dm]\r\ndesc=\"\"\r\n", "dm", "desc", ""},
        {"key without '='", "[dm]\r\ndesc\r\n", "dm", "desc", "0"},
        {"LF line ends", "[a]\nk=1\n[dm]\ndesc=x\n", "dm", "desc", "x"},
        {"CR line ends", "[a]\rk=1\r[dm]\rdesc=x\r", "dm", "desc", "x"},
        {"no final line end", "[dm]\r\ndesc=x", "dm", "desc", "x"},
        {"value ends at NUL", std::string("[dm]\r\ndesc=ab\0cd\r\n", 18), "dm", "desc", "ab"},
        {"UTF-8 mark before the first section", "\xEF\xBB\xBF[dm]\r\ndesc=x\r\n", "dm", "desc",
         "x"},
        {"1,200 characters cut to 999", "[dm]\r\ndesc=" + longValue + "\r\n", "dm", "desc",
         longValue.substr(0, 999)},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first lets the missing-file row see no file left by the row before it.
        fs::remove(file_);
        if (c.content) put(*c.content);
        // The default "0" and a buffer of 1000 match the table's expected values; 1000 allows 999
        // characters, so 1200 are cut to 999.
        EXPECT_EQ(platform::getPrivateProfileString(c.section, c.key, "0", 1000, file_),
                  c.expected);
    }
}

// Section and key names match whichever case of a Cyrillic letter the file and the caller
// use, and a letter matches no other letter: the file holds a section for every letter.
TEST_F(IniProfileTest, EveryCyrillicLetterOfTheCodePageMatchesItsOtherCase) {
    // Both files hold one section per letter, named "s" plus the letter with key "k" plus the
    // letter; one file spells every name in upper case and the other in lower case. Each value is
    // that letter's own, so a wrong match returns another letter's value.
    std::string upperFile;
    std::string lowerFile;
    for (const auto& pair : testsupport::kCyrillicCasePairs) {
        upperFile +=
            std::string("[s") + pair.upper + "]\r\nk" + pair.upper + "=" + pair.letter + "\r\n";
        lowerFile +=
            std::string("[s") + pair.lower + "]\r\nk" + pair.lower + "=" + pair.letter + "\r\n";
    }
    // The upper-case file is asked in lower case and the lower-case file in upper case, so every
    // lookup crosses cases.
    for (const auto& [stored, askedUpper] :
         {std::pair{upperFile, false}, std::pair{lowerFile, true}}) {
        put(stored);
        for (const auto& pair : testsupport::kCyrillicCasePairs) {
            SCOPED_TRACE(pair.letter);
            const char asked = askedUpper ? pair.upper : pair.lower;
            EXPECT_EQ(platform::getPrivateProfileString(std::string("s") + asked,
                                                        std::string("k") + asked, "0", 1000, file_),
                      pair.letter);
        }
    }
    // A write finds the stored section and key and keeps their spelling.
    put(upperFile);
    // Writes in lower case into the upper-case file.
    for (const auto& pair : testsupport::kCyrillicCasePairs) {
        EXPECT_TRUE(platform::writePrivateProfileString(
            std::string("s") + pair.lower, std::string("k") + pair.lower, "new", file_));
    }
    // The expected text keeps every stored upper-case name and changes only the values, showing
    // each write replaced a line in place rather than adding a section.
    std::string rewritten;
    for (const auto& pair : testsupport::kCyrillicCasePairs) {
        rewritten += std::string("[s") + pair.upper + "]\r\nk" + pair.upper + "=new\r\n";
    }
    EXPECT_EQ(content(), rewritten);
}

TEST_F(IniProfileTest, TheDefaultLosesItsTrailingSpacesOnly) {
    put("[dm]\r\ndesc=x\r\n");
    // Trailing spaces are dropped, but tabs and leading blanks are kept: "tab\t " loses only its
    // space, and "   " becomes "".
    const std::pair<std::string, std::string> cases[] = {
        {"default  ", "default"}, {"  lead", "  lead"}, {"tab\t", "tab\t"},
        {"tab\t ", "tab\t"},      {"   ", ""},          {"", ""},
    };
    for (const auto& [given, returned] : cases) {
        SCOPED_TRACE(given);
        EXPECT_EQ(platform::getPrivateProfileString("dm", "none", given, 1000, file_), returned);
        // The default is returned the same way whether the key or the whole section is missing.
        EXPECT_EQ(platform::getPrivateProfileString("none", "desc", given, 1000, file_), returned);
    }
}

// A buffer of n gives at most n-1 characters, and sizes 1 and 0 give ""; the default is cut the
// same way, so "default" with 4 gives "def".
TEST_F(IniProfileTest, BufferSizeLimitsValueAndDefault) {
    put("[dm]\r\ndesc=abcdef\r\n");
    EXPECT_EQ(platform::getPrivateProfileString("dm", "desc", "", 4, file_), "abc");
    EXPECT_EQ(platform::getPrivateProfileString("dm", "desc", "", 7, file_), "abcdef");
    EXPECT_EQ(platform::getPrivateProfileString("dm", "desc", "", 1, file_), "");
    EXPECT_EQ(platform::getPrivateProfileString("dm", "desc", "", 0, file_), "");
    EXPECT_EQ(platform::getPrivateProfileString("dm", "none", "default", 4, file_), "def");
    EXPECT_EQ(platform::getPrivateProfileString("dm", "none", "default", 1000, file_), "default");
}

struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // none: the file does not exist
    std::string section;
    std::string key;
    std::string value;
    // The whole file expected afterwards, compared byte for byte.
    std::string after;
};

TEST_F(IniProfileTest, WritesLikeWritePrivateProfileString) {
    // The rows show the writer's rules. A found key's line becomes key=value with the stored name
    // spellings, and every other line stays byte for byte. A new key goes right after the
    // section's last key, ahead of any blank or comment lines before the next section. A new
    // section is appended at the end, after a line end is added if the last line lacks one, and
    // added lines end in CRLF. Names are trimmed, leading blanks of a value are dropped and
    // trailing ones kept, and a value stops at its first CR or LF.
    const std::vector<WriteCase> cases = {
        {"value replaced in place, other lines byte for byte",
         "; modes\n\r\n[a]\r\ndesc = old a \r\n\r\n[dm]\r\n; note\r\nx=1\r\ndesc = old\r\ny=2\n"
         "\r\n[z]\r\ndesc=z",
         "dm", "desc", "new",
         "; modes\n\r\n[a]\r\ndesc = old a \r\n\r\n[dm]\r\n; note\r\nx=1\r\ndesc=new\r\ny=2\n"
         "\r\n[z]\r\ndesc=z"},
        {"match without regard to case keeps the stored names", "[DM]\r\nDesc=old\r\n", "dm",
         "DESC", "new", "[DM]\r\nDesc=new\r\n"},
        {"Cyrillic names match without regard to case", "[\xC4\xCC]\r\ndesc=old\r\n", "\xE4\xEC",
         "desc", "new", "[\xC4\xCC]\r\ndesc=new\r\n"},
        {"key without '=' gets its value", "[dm]\r\ndesc\r\n", "dm", "desc", "x",
         "[dm]\r\ndesc=x\r\n"},
        {"last line replaced gets a line end", "[dm]\r\ndesc=old", "dm", "desc", "new",
         "[dm]\r\ndesc=new\r\n"},
        {"key added after the last key of its section",
         "[dm]\r\nx=1\r\n; note\r\ny=2\r\n\r\n; next\r\n[b]\r\nk=v\r\n", "dm", "desc", "new",
         "[dm]\r\nx=1\r\n; note\r\ny=2\r\ndesc=new\r\n\r\n; next\r\n[b]\r\nk=v\r\n"},
        {"key added to a section without keys", "[dm]\r\n\r\n[b]\r\n", "dm", "desc", "new",
         "[dm]\r\ndesc=new\r\n\r\n[b]\r\n"},
        {"key added after an unended last line", "[dm]\r\nx=1", "dm", "desc", "new",
         "[dm]\r\nx=1\r\ndesc=new\r\n"},
        {"key added after an unended section header", "[dm]", "dm", "desc", "new",
         "[dm]\r\ndesc=new\r\n"},
        {"key added to the first section of a name", "[dm]\r\nx=1\r\n[b]\r\n[dm]\r\ndesc=old\r\n",
         "dm", "desc", "new", "[dm]\r\nx=1\r\ndesc=new\r\n[b]\r\n[dm]\r\ndesc=old\r\n"},
        {"key of the same name in another section untouched", "[a]\r\ndesc=a\r\n", "dm", "desc",
         "new", "[a]\r\ndesc=a\r\n[dm]\r\ndesc=new\r\n"},
        {"new section at the end", "[a]\r\ndesc=a\r\n\r\n", "dm", "desc", "new",
         "[a]\r\ndesc=a\r\n\r\n[dm]\r\ndesc=new\r\n"},
        {"new section after an unended last line", "[a]\r\ndesc=a", "dm", "desc", "new",
         "[a]\r\ndesc=a\r\n[dm]\r\ndesc=new\r\n"},
        {"new section after an LF line end", "[a]\ndesc=a\n", "dm", "desc", "new",
         "[a]\ndesc=a\n[dm]\r\ndesc=new\r\n"},
        {"section found among CR line ends", "[dm]\rx=1\r[b]\r", "dm", "desc", "new",
         "[dm]\rx=1\rdesc=new\r\n[b]\r"},
        {"empty file", "", "dm", "desc", "new", "[dm]\r\ndesc=new\r\n"},
        {"missing file created", std::nullopt, "dm", "desc", "\xED\xE5\xF2 \xEE\xEF\xE8\xF1",
         "[dm]\r\ndesc=\xED\xE5\xF2 \xEE\xEF\xE8\xF1\r\n"},
        {"names trimmed, value's leading blanks dropped", std::nullopt, " \tdm ", " desc\t",
         "  two words ", "[dm]\r\ndesc=two words \r\n"},
        {"empty value written", "[dm]\r\ndesc=old\r\n", "dm", "desc", "", "[dm]\r\ndesc=\r\n"},
        {"value kept to its first line", "[dm]\r\ndesc=old\r\n[b]\r\nk=v\r\n", "dm", "desc",
         "line1\r\n[b]\r\nk=injected", "[dm]\r\ndesc=line1\r\n[b]\r\nk=v\r\n"},
        {"value ends at a lone LF", std::nullopt, "dm", "desc", "line1\nk=2",
         "[dm]\r\ndesc=line1\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file_);
        if (c.before) put(*c.before);
        // Every row expects the write to succeed.
        EXPECT_TRUE(platform::writePrivateProfileString(c.section, c.key, c.value, file_));
        EXPECT_EQ(content(), c.after);
    }
}

// Fixtures of Unicode files, built unit by unit as Notepad saves them.
std::string unicodeFile(std::string_view encoding, std::u16string_view text) {
    std::string bytes;
    if (encoding == "UTF-8") {
        // The UTF-8 branch starts with the three-byte mark, then encodes each UTF-16 unit on its
        // own in one, two or three bytes.
        bytes = "\xEF\xBB\xBF";
        for (char16_t u : text) {
            if (u < 0x80) {
                bytes += static_cast<char>(u);
            } else if (u < 0x800) {
                // Example: unit 0x414 gives 0xC0|(0x414>>6) = 0xD0, then 0x80|0x14 = 0x94.
                bytes += static_cast<char>(0xC0 | (u >> 6));
                bytes += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                bytes += static_cast<char>(0xE0 | (u >> 12));
                bytes += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                bytes += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        return bytes;
    }
    // Any encoding name other than "UTF-8" and "UTF-16BE" is written little-endian.
    const bool big = encoding == "UTF-16BE";
    bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        // Example: unit 0x0414 is written 04 14 big-endian and 14 04 little-endian, after the
        // matching FE FF or FF FE mark.
        bytes += big ? high : low;
        bytes += big ? low : high;
    }
    return bytes;
}

TEST_F(IniProfileTest, UnicodeFilesAreReadAndWrittenInTheirOwnEncoding) {
    for (const char* encoding : {"UTF-16LE", "UTF-16BE", "UTF-8"}) {
        SCOPED_TRACE(encoding);
        put(unicodeFile(encoding,
                        u"[dm]\r\ndesc=Дезматч\r\n[Гонки]\r\ndesc = старое \r\n"
                        u"[jp]\r\ndesc=日本\r\n"));
        // Reads key "desc" from the named section with default "0".
        const auto read = [&](const std::string& section) {
            return platform::getPrivateProfileString(section, "desc", "0", 1000, file_);
        };
        EXPECT_EQ(read("dm"), "\xC4\xE5\xE7\xEC\xE0\xF2\xF7");                // Дезматч
        EXPECT_EQ(read("\xE3\xEE\xED\xEA\xE8"), "\xF1\xF2\xE0\xF0\xEE\xE5");  // гонки: старое
        // Characters the code page cannot hold come back as one '?' each.
        EXPECT_EQ(read("jp"), "??");  // as GetPrivateProfileStringA gives it
        EXPECT_EQ(read("missing"), "0");

        // Values given in code-page bytes must be stored in the file's own encoding.
        ASSERT_TRUE(platform::writePrivateProfileString("\xE3\xEE\xED\xEA\xE8", "desc",
                                                        "\xED\xEE\xE2\xEE\xE5", file_));  // новое
        ASSERT_TRUE(platform::writePrivateProfileString(
            "\xE4\xF0\xE8\xF4\xF2", "desc", "\xED\xE5\xF2 \xEE\xEF\xE8\xF1\xE0\xED\xE8\xFF",
            file_));  // дрифт: нет описания
        // The rewritten line loses the blanks around '=' and around the value, the new section is
        // appended at the end, and the file keeps its encoding and mark.
        EXPECT_EQ(content(), unicodeFile(encoding,
                                         u"[dm]\r\ndesc=Дезматч\r\n[Гонки]\r\ndesc=новое\r\n"
                                         u"[jp]\r\ndesc=日本\r\n[дрифт]\r\ndesc=нет описания\r\n"));
        // Reads the added section back after the writes.
        EXPECT_EQ(read("\xC4\xD0\xC8\xD4\xD2"), "\xED\xE5\xF2 \xEE\xEF\xE8\xF1\xE0\xED\xE8\xFF");
    }
}

TEST_F(IniProfileTest, AUnicodeFileWithMalformedBytesIsReadButNotRewritten) {
    // The first file is UTF-16LE with an odd count of 21 bytes; the second has a UTF-8 mark
    // followed by bytes that do not form UTF-8.
    const std::string files[] = {
        std::string("\xFF\xFE[\0d\0m\0]\0\r\0\n\0k\0=\0v\0\r", 21),  // odd length
        "\xEF\xBB\xBF[dm]\r\nk=v\r\n[x]\r\nk=\xC4\xE0\r\n",          // ANSI after a UTF-8 mark
    };
    for (const std::string& before : files) {
        put(before);
        EXPECT_EQ(platform::getPrivateProfileString("dm", "k", "0", 1000, file_), "v");
        // The read above still finds the entry, but the write is refused and the file stays byte
        // for byte as it was.
        EXPECT_FALSE(platform::writePrivateProfileString("dm", "k", "new", file_));
        EXPECT_EQ(content(), before);
    }
}

TEST_F(IniProfileTest, WrittenValuesReadBack) {
    const std::string longValue(1200, 'x');
    struct Entry {
        std::string section, key, value, readBack;
    };
    // Every entry is written first and read only afterwards, so later writes must not disturb
    // earlier ones. A quoted value comes back without its quotes, section names holding ']' or
    // starting with '[' round-trip, and the long value comes back cut to 999 characters by the
    // buffer.
    const std::vector<Entry> entries = {
        {"dm", "desc", "\"  quoted  \"", "  quoted  "},
        {"a]b", "desc", "x", "x"},
        {"[x", "desc", "y", "y"},
        {"\xC4\xCC", "\xEE\xEF\xE8\xF1", "\xED\xE5\xF2", "\xED\xE5\xF2"},
        {"long", "desc", longValue, longValue.substr(0, 999)},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.section);
        ASSERT_TRUE(platform::writePrivateProfileString(e.section, e.key, e.value, file_));
    }
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.section);
        EXPECT_EQ(platform::getPrivateProfileString(e.section, e.key, "0", 1000, file_),
                  e.readBack);
    }
}

TEST_F(IniProfileTest, NamesThatWouldReadBackAsOtherEntriesAreRefused) {
    const std::string before = "[dm]\r\ndesc=old\r\n";
    put(before);
    // Each name would parse back as another line, a section header, a comment or a different key:
    // sections holding CRLF, LF or NUL, and keys holding CR or '=', shaped like a header, or
    // starting with ';' after blanks.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"dm\r\n[b]", "desc"}, {"dm\n", "desc"}, {std::string("d\0m", 3), "desc"},
        {"dm", "de\rsc"},      {"dm", "de=sc"},  {"dm", "[b]"},
        {"dm", ";desc"},       {"dm", " ;desc"},
    };
    for (const auto& [section, key] : names) {
        SCOPED_TRACE(section + "/" + key);
        EXPECT_FALSE(platform::writePrivateProfileString(section, key, "new", file_));
        // Every refusal leaves the file unchanged.
        EXPECT_EQ(content(), before);
    }
}

TEST_F(IniProfileTest, LargeFileIsReadAndWrittenWhole) {
    // 16383 sections of two lines each, so lookups and writes must run through the whole file.
    constexpr int kSections = 16383;
    std::string before;
    for (int i = 0; i < kSections; ++i)
        before += "[mode" + std::to_string(i) + "]\r\ndesc=d" + std::to_string(i) + "\r\n";
    put(before);

    // Asks for the last section in upper case, so the reader has to reach the end of the file.
    EXPECT_EQ(platform::getPrivateProfileString("MODE16382", "desc", "0", 1000, file_), "d16382");
    ASSERT_TRUE(platform::writePrivateProfileString("mode8000", "desc", "changed", file_));
    ASSERT_TRUE(platform::writePrivateProfileString("mode16383", "desc", "added", file_));

    std::string expected = before;
    // 12 is the length of "desc=d8000\r\n": 5 + 5 + 2.
    expected.replace(expected.find("desc=d8000\r\n"), 12, "desc=changed\r\n");
    // The section that did not exist is appended after the last one.
    expected += "[mode16383]\r\ndesc=added\r\n";
    EXPECT_EQ(content(), expected);
}

TEST_F(IniProfileTest, ExistingFileKeepsItsPermissions) {
    put("[dm]\r\ndesc=old\r\n");
    // 0640 differs from the mode a newly created file would be given, so keeping it proves the
    // mode was carried over.
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    ASSERT_TRUE(platform::writePrivateProfileString("dm", "desc", "new", file_));
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(content(), "[dm]\r\ndesc=new\r\n");
}

TEST_F(IniProfileTest, ReadOnlyFileIsLeftUnchanged) {
    const std::string before = "[dm]\r\ndesc=old\r\n";
    put(before);
    // Both replacing an existing key and adding a new section must fail on a file without write
    // bits.
    ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
    EXPECT_FALSE(platform::writePrivateProfileString("dm", "desc", "new", file_));
    EXPECT_FALSE(platform::writePrivateProfileString("other", "desc", "new", file_));
    EXPECT_EQ(content(), before);

    // The write bit is restored so that only the immutable attribute blocks the next write.
    ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
    // Skipped when makeImmutable returns false.
    if (!makeImmutable(file_)) GTEST_SKIP() << "cannot set the immutable attribute here";
    EXPECT_FALSE(platform::writePrivateProfileString("dm", "desc", "new", file_));
    EXPECT_EQ(content(), before);
}

TEST_F(IniProfileTest, ReadOnlyFolderIsLeftUnchanged) {
    const std::string before = "[dm]\r\ndesc=old\r\n";
    put(before);
    const fs::path missing = folder_ / "missing.ini";
    // No entry can be added to, renamed in or removed from an immutable folder, so both the
    // existing and the missing file must be refused.
    if (!makeImmutable(folder_)) GTEST_SKIP() << "cannot set the immutable attribute here";
    EXPECT_FALSE(platform::writePrivateProfileString("dm", "desc", "new", file_));
    EXPECT_FALSE(platform::writePrivateProfileString("dm", "desc", "new", missing));
    EXPECT_EQ(content(), before);
    EXPECT_FALSE(fs::exists(missing));
    // Only description.ini may remain in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "no temporary file left behind";
}

TEST_F(IniProfileTest, UnreadableFileIsNotReplaced) {
    // Write permission without read permission: a writer that took the file for missing would
    // replace it with a file of one entry. Root reads everything, so the write runs as nobody.
    const std::string before = "[dm]\r\ndesc=old\r\n";
    put(before);
    // 0777 lets nobody create files in the folder; 0222 lets it write the file but not read it.
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(file_.c_str(), 0222), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped before the user, because after setuid the process can no longer
        // change its group; a failure exits with 2.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(platform::writePrivateProfileString("other", "desc", "new", file_) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded; 2: could not drop root";
    // Read permission is restored so the check can read the file whether or not the test runs as
    // root.
    ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
    EXPECT_EQ(content(), before);
}

TEST_F(IniProfileTest, FolderInPlaceOfTheFileIsNotReplaced) {
    fs::create_directory(file_);
    // A folder at the file's path reads as if the file were missing.
    EXPECT_EQ(platform::getPrivateProfileString("dm", "desc", "0", 1000, file_), "0");
    EXPECT_FALSE(platform::writePrivateProfileString("dm", "desc", "new", file_));
    // The refused write must leave the folder in place.
    EXPECT_TRUE(fs::is_directory(file_));
}

}  // namespace
