// Contract of the settings store: registry semantics over a REGEDIT4 file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/reg_file.h"
#include "platform/registry.h"
#include "tests/support/cyrillic_case_pairs.h"
#include "tests/support/temp_folder.h"

using namespace platform;

namespace {

// UTF-16LE bytes with a byte-order mark, as regedit and Notepad write "Unicode" files: each
// code unit low byte first.
std::string utf16le(std::u16string_view text) {
    // The two-byte mark FF FE comes first; the loop then appends each UTF-16 unit low byte first,
    // so the unit 0x0441 becomes the bytes 41 04.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Runs `body` in a child process that is killed after five seconds; true when it ran to
// the end and returned true (a hang or crash fails).
bool runsToEnd(const std::function<bool()>& body) {
    // The body runs in a forked child, so a body that blocks forever or crashes ends only that
    // process and the test runner goes on.
    const pid_t child = ::fork();
    // In the child, alarm(5) raises SIGALRM, whose default action ends the process. _exit leaves
    // without running the exit handlers and test teardown that the child inherited from the
    // parent.
    if (child == 0) {
        ::alarm(5);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    // A failed fork (child < 0) or a failed wait counts as failure. A child ended by a signal
    // makes WIFEXITED false, so a hang stopped by the alarm fails too.
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each test gets a fresh temporary folder and a Registry rooted in it, so no test sees another's
// file.
class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() : registry(temp.path()) {}

    // Reads the LocalMachine file as raw bytes in binary mode, so CRLF line ends and UTF-16 bytes
    // compare exactly against the expected text.
    std::string fileText() const {
        std::ifstream in(registry.fileOf(RootKey::LocalMachine), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the file's bytes directly, bypassing the Registry, to stand for a hand edit, a
    // regedit export or a damaged file.
    void writeFileText(const std::string& text) {
        std::ofstream(registry.fileOf(RootKey::LocalMachine), std::ios::binary) << text;
    }
    // Creates the whole key path, then writes one value. The ASSERT_ macros in a void helper
    // return only from the helper, so the calling test keeps running after a failure here.
    void set(const std::string& path, const std::string& name, std::uint32_t type,
             const std::string& data) {
        RegHandle key = 0;
        ASSERT_EQ(registry.createKey(RootKey::LocalMachine, path, &key), RegResult::Ok);
        ASSERT_EQ(registry.setValue(key, name, type, data.data(),
                                    static_cast<std::uint32_t>(data.size())),
                  RegResult::Ok);
        registry.closeKey(key);
    }
    // The value's type and data, read the two-step way: size first, then the data.
    RegResult query(const std::string& path, const std::string& name, std::uint32_t* type,
                    std::string* data) {
        // A failed open returns its code unchanged, so callers get the same NotFound for a missing
        // key as for a missing value.
        RegHandle key = 0;
        const RegResult opened = registry.openKey(RootKey::LocalMachine, path, &key);
        if (opened != RegResult::Ok) return opened;
        std::uint32_t size = 0;
        // A null buffer asks only for the size the data needs.
        RegResult result = registry.queryValue(key, name, type, nullptr, &size);
        if (result == RegResult::Ok) {
            // The buffer is filled with 0x7f, so any byte the store fails to overwrite shows up as
            // a mismatch.
            data->assign(size, '\x7f');
            result = registry.queryValue(key, name, type, data->data(), &size);
        }
        registry.closeKey(key);
        return result;
    }

    // temp is declared before registry, so it is built first and temp.path() is ready when the
    // constructor initialises registry.
    testsupport::TempFolder temp;
    Registry registry;
};

// Opening a key only reads. A missing key must not create the file as a side effect.
TEST_F(RegistryTest, OpeningAMissingKeyFailsAndCreatesNothing) {
    RegHandle key = 0;
    EXPECT_EQ(registry.openKey(RootKey::LocalMachine, "software\\nobody", &key),
              RegResult::NotFound);
    EXPECT_FALSE(std::filesystem::exists(registry.fileOf(RootKey::LocalMachine)));
}

TEST_F(RegistryTest, CreateMakesTheWholePathAndTheFileIsARegistryExport) {
    set("software\\drelwick\\Corvanel\\0.3a", "InstallPath", ValueType::String, "/srv/samp");
    set("software\\drelwick\\Corvanel\\0.3a", "n", ValueType::Dword, std::string("\x2a\0\0\0", 4));
    set("software\\drelwick\\Corvanel\\0.3a", "multi", ValueType::String,
        std::string("a\r\nb\0c", 6));
    set("software\\drelwick\\Corvanel\\0.3a", "q\"uo\\te", ValueType::String, "C:\\x \"y\"");
    set("software\\drelwick\\Corvanel\\0.3a", "exp", ValueType::ExpandString, "%PATH%");
    // Every ancestor key gets its own empty section, in path order, and values appear in the order
    // they were set. The dword bytes 2a 00 00 00 are little-endian, so they print as
    // dword:0000002a. A string holding CR, LF or NUL cannot be quoted, so it goes out as hex(1) of
    // its raw bytes. Quotes and backslashes in names and data are escaped with a backslash. An
    // ExpandString is always written as hex(2), even when plain.
    EXPECT_EQ(fileText(),
              "REGEDIT4\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\software]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\software\\drelwick]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\software\\drelwick\\Corvanel]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\software\\drelwick\\Corvanel\\0.3a]\r\n"
              "\"InstallPath\"=\"/srv/samp\"\r\n"
              "\"n\"=dword:0000002a\r\n"
              "\"multi\"=hex(1):61,0d,0a,62,00,63\r\n"
              "\"q\\\"uo\\\\te\"=\"C:\\\\x \\\"y\\\"\"\r\n"
              "\"exp\"=hex(2):25,50,41,54,48,25\r\n"
              "\r\n");
    // A newly created file has mode 0600, owner read and write only.
    struct stat st {};
    ASSERT_EQ(::stat(registry.fileOf(RootKey::LocalMachine).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each case is written by the fixture's store and then read by a separate Registry over the same
// folder. The test therefore checks what reached the disk, not what one store holds in memory. The
// 40000-byte string with an embedded NUL checks that no line length or buffer size limits the
// data.
TEST_F(RegistryTest, ValuesReadBackWithTypeAndExactBytes) {
    struct Case {
        std::uint32_t type;
        std::string data;
    };
    const Case cases[] = {
        {ValueType::String, ""},
        {ValueType::String, "plain text"},
        {ValueType::String, "   "},
        {ValueType::String, std::string("before\0after", 12)},
        {ValueType::String, "\xcb\xee\xea\xe0\xeb\xfc\xed\xe0\xff \xf1\xe5\xf2\xfc"},  // cp1251
        {ValueType::String, "line\r\nbreak"},
        {ValueType::String, "back\\slash \"quoted\""},
        {ValueType::Dword, std::string("\x01\x02\x03\x04", 4)},
        {ValueType::Binary, std::string("\0\xff", 2)},
        {ValueType::ExpandString, "%HOME%"},
        {ValueType::Qword, std::string(8, '\x11')},
        {ValueType::String, std::string(40000, 'x') + std::string(1, '\0') + "tail"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // All cases share the key software\k, so each value gets its own name and earlier values
        // cannot answer for later ones.
        const std::string name = "v" + std::to_string(i++);
        set("software\\k", name, c.type, c.data);
        // A second store sees the file as it is now.
        Registry fresh(temp.path());
        RegHandle key = 0;
        // Opened as SOFTWARE\K, which also checks that key lookup ignores case.
        ASSERT_EQ(fresh.openKey(RootKey::LocalMachine, "SOFTWARE\\K", &key), RegResult::Ok);
        std::uint32_t type = 0, size = 0;
        ASSERT_EQ(fresh.queryValue(key, name, &type, nullptr, &size), RegResult::Ok) << name;
        // The buffer is sized exactly from the first call's answer.
        std::string data(size, '?');
        ASSERT_EQ(fresh.queryValue(key, name, &type, data.data(), &size), RegResult::Ok);
        EXPECT_EQ(type, c.type) << name;
        EXPECT_EQ(data, c.data) << name;
    }
}

// The same key and value are written under three spellings. The key keeps its first spelling,
// Software\Drelwick. The value keeps the name HostName but takes the later data "two". The failed
// search for "hostname" shows that the second spelling never reached the file. The Cyrillic name
// is matched by its code-page case pair.
TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    set("Software\\Drelwick", "HostName", ValueType::String, "one");
    set("SOFTWARE\\drelwick", "hostname", ValueType::String, "two");
    set("software\\DRELWICK", "\xc8\xec\xff", ValueType::String, "cyr");  // "Имя"
    std::uint32_t type = 0;
    std::string data;
    ASSERT_EQ(query("software\\drelwick", "HOSTNAME", &type, &data), RegResult::Ok);
    EXPECT_EQ(data, "two");
    ASSERT_EQ(query("software\\drelwick", "\xe8\xec\xff", &type, &data), RegResult::Ok);  // "имя"
    EXPECT_EQ(data, "cyr");
    const std::string text = fileText();
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Drelwick]"), std::string::npos);
    EXPECT_NE(text.find("\"HostName\"=\"two\""), std::string::npos);
    EXPECT_EQ(text.find("hostname"), std::string::npos);
}

// Every capital of the code page finds the key and the value named with its small letter,
// and no other: each pair names a key and a value of its own.
TEST_F(RegistryTest, EveryCyrillicLetterOfTheCodePageMatchesItsOtherCase) {
    // One key and one value are written per pair, both spelled with the capital letter.
    for (const auto& pair : testsupport::kCyrillicCasePairs) {
        set(std::string("software\\k") + pair.upper, std::string("v") + pair.upper,
            ValueType::String, pair.letter);
    }
    // Each lookup uses the small letter. Because every pair has a key of its own, a letter matched
    // to the wrong partner would return another pair's data and fail the check.
    for (const auto& pair : testsupport::kCyrillicCasePairs) {
        SCOPED_TRACE(pair.letter);
        std::uint32_t type = 0;
        std::string data;
        ASSERT_EQ(query(std::string("software\\k") + pair.lower, std::string("v") + pair.lower,
                        &type, &data),
                  RegResult::Ok);
        EXPECT_EQ(data, pair.letter);
    }
}

TEST_F(RegistryTest, QueryErrors) {
    set("software\\k", "s", ValueType::String, "abcdef");
    std::uint32_t type = 0;
    std::string data;
    EXPECT_EQ(query("software\\k", "missing", &type, &data), RegResult::NotFound);
    EXPECT_EQ(query("software\\missing", "s", &type, &data), RegResult::NotFound);

    RegHandle key = 0;
    ASSERT_EQ(registry.openKey(RootKey::LocalMachine, "software\\k", &key), RegResult::Ok);
    // The buffer holds three bytes but the value needs six. The store answers MoreData and sets
    // size to the six bytes needed, so the caller can retry with enough room.
    char small[3];
    std::uint32_t size = sizeof small;
    EXPECT_EQ(registry.queryValue(key, "s", &type, small, &size), RegResult::MoreData);
    EXPECT_EQ(size, 6u);
    registry.closeKey(key);
    // Once closed, the handle is refused with InvalidHandle instead of reaching any key.
    EXPECT_EQ(registry.queryValue(key, "s", &type, nullptr, &size), RegResult::InvalidHandle);
}

TEST_F(RegistryTest, AFileThatCannotBeParsedReadsAsEmptyAndIsNeverOverwritten) {
    // The file is rejected in each case: no header, an unterminated quote, a section for a root
    // other than LocalMachine, a value before any section, an incomplete hex byte, and a dword of
    // nine digits.
    const std::string cases[] = {
        "garbage",
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\software\\k]\r\n\"v\"=\"unterminated\r\n",
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\software\\k]\r\n",
        "REGEDIT4\r\n\r\n\"orphan\"=\"value\"\r\n",
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\software\\k]\r\n\"v\"=hex(1):6",
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\software\\k]\r\n\"v\"=dword:123456789\r\n",
    };
    for (const auto& text : cases) {
        writeFileText(text);
        std::uint32_t type = 0;
        std::string data;
        // A file that cannot be parsed reads as holding nothing.
        EXPECT_EQ(query("software\\k", "v", &type, &data), RegResult::NotFound) << text;
        RegHandle key = 0;
        // Writing would throw away text the store could not read, so createKey must fail and leave
        // the file byte for byte as it was.
        EXPECT_NE(registry.createKey(RootKey::LocalMachine, "software\\other", &key),
                  RegResult::Ok);
        EXPECT_EQ(fileText(), text);
    }
}

// Unlike the unparseable cases, a zero-length file is a valid empty store. The first write then
// produces a complete REGEDIT4 file with its header.
TEST_F(RegistryTest, AnEmptyFileIsAnEmptyStore) {
    writeFileText("");
    std::uint32_t type = 0;
    std::string data;
    EXPECT_EQ(query("software\\k", "v", &type, &data), RegResult::NotFound);
    set("software\\k", "v", ValueType::String, "x");
    EXPECT_EQ(fileText(),
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\software]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\software\\k]\r\n\"v\"=\"x\"\r\n\r\n");
}

TEST_F(RegistryTest, ReadsWhatAUserWroteByHand) {
    // A hand-written file uses LF-only line ends, a ';' comment line and no blank line after the
    // header. It also has a hex list continued with a trailing backslash onto an indented line, @
    // for the default value (the name ""), and spaces around '='.
    writeFileText(
        "REGEDIT4\n\n; edited by hand\n[HKEY_LOCAL_MACHINE\\software\\k]\n"
        "\"bin\"=hex:01,02,\\\n  03\n@=\"default\"\n\"sz\" = \"spaced\"\n");
    std::uint32_t type = 0;
    std::string data;
    ASSERT_EQ(query("software\\k", "bin", &type, &data), RegResult::Ok);
    EXPECT_EQ(type, ValueType::Binary);
    EXPECT_EQ(data, "\x01\x02\x03");
    ASSERT_EQ(query("software\\k", "", &type, &data), RegResult::Ok);
    EXPECT_EQ(data, "default");
    ASSERT_EQ(query("software\\k", "sz", &type, &data), RegResult::Ok);
    EXPECT_EQ(data, "spaced");
}

TEST_F(RegistryTest, AReplacedFileKeepsItsPermissions) {
    set("software\\k", "a", ValueType::String, "1");
    // After the owner widens the mode to 0640, a later write keeps 0640 rather than going back to
    // 0600.
    ASSERT_EQ(::chmod(registry.fileOf(RootKey::LocalMachine).c_str(), 0640), 0);
    set("software\\k", "a", ValueType::String, "2");
    struct stat st {};
    ASSERT_EQ(::stat(registry.fileOf(RootKey::LocalMachine).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(RegistryTest, AWriteRemovesCopiesLeftByAKilledWriter) {
    set("software\\k", "a", ValueType::String, "1");
    // The name matches the store's temporary copies: a leading dot, the root file's name and a
    // random suffix.
    const auto leftover = temp.path() / ".HKEY_LOCAL_MACHINE.reg.Ab12Cd";
    // The name ends in a different pattern, so the cleanup after a write must leave it in place.
    const auto unrelated = temp.path() / ".HKEY_LOCAL_MACHINE.reg.lock.x";
    std::ofstream(leftover) << "rcon secret";
    std::ofstream(unrelated) << "keep";
    set("software\\k", "a", ValueType::String, "2");
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(unrelated));
}

// regedit's default export: "Windows Registry Editor Version 5.00" in UTF-16LE, strings in
// quotes, text types in hex(T): as UTF-16 with their NUL, long lists continued over lines.
const std::u16string kRegedit5Export =
    u"Windows Registry Editor Version 5.00\r\n"
    u"\r\n"
    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\drelwick\\Corvanel\\0.3a]\r\n"
    u"@=\"по умолчанию\"\r\n"
    u"\"hostname\"=\"Сервер \\\"Ёлка\\\"\"\r\n"
    u"\"players\"=\"50\"\r\n"
    u"\"chk1\"=dword:00000001\r\n"
    u"\"path\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,5c,00,1f,04,30,04,3f,04,\\\r\n"
    u"  3a,04,30,04,00,00\r\n"
    u"\"list\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
    u"\"bin\"=hex:01,02,\\\r\n"
    u"  03,ff\r\n"
    u"\"empty\"=\"\"\r\n"
    u"\r\n";

TEST_F(RegistryTest, ReadsRegeditsUnicodeExport) {
    // The version-5 export is read in UTF-16LE and converted to the single-byte code page.
    // HOSTNAME finds hostname because names ignore case. The hex(2) value in UTF-16, ending in its
    // NUL, becomes 13 bytes: 7 for %PATH%\, 5 for the Cyrillic word and 1 NUL. The 10-byte hex(7)
    // list becomes the 5 bytes a\0b\0\0. The continued hex lines are joined into one value.
    writeFileText(utf16le(kRegedit5Export));
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string data;  // ANSI bytes
    };
    const Case cases[] = {
        {"", ValueType::String, "\xef\xee \xf3\xec\xee\xeb\xf7\xe0\xed\xe8\xfe"},  // "по умолчанию"
        {"HOSTNAME", ValueType::String,
         "\xd1\xe5\xf0\xe2\xe5\xf0 \"\xa8\xeb\xea\xe0\""},  // Сервер "Ёлка"
        {"players", ValueType::String, "50"},
        {"chk1", ValueType::Dword, std::string("\x01\0\0\0", 4)},
        {"path", ValueType::ExpandString,
         std::string("%PATH%\\\xcf\xe0\xef\xea\xe0\0", 13)},  // Папка
        {"list", ValueType::MultiString, std::string("a\0b\0\0", 5)},
        {"bin", ValueType::Binary, "\x01\x02\x03\xff"},
        {"empty", ValueType::String, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t type = 0;
        std::string data;
        // The path is given in lower case, while the file spells SOFTWARE and Corvanel with
        // capitals.
        ASSERT_EQ(query("software\\drelwick\\corvanel\\0.3a", c.name, &type, &data), RegResult::Ok);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
    }
}

TEST_F(RegistryTest, AUnicodeExportIsWrittenBackInItsOwnForm) {
    // The file keeps UTF-16LE and the version-5 header after a write. The changed value is
    // replaced where it stood, and the new value goes at the end of its key. The file held only
    // the leaf key, so the missing ancestors SOFTWARE, drelwick and Corvanel are appended after it
    // as empty sections.
    writeFileText(utf16le(kRegedit5Export));
    set("SOFTWARE\\drelwick\\Corvanel\\0.3a", "players", ValueType::String, "64");
    set("SOFTWARE\\drelwick\\Corvanel\\0.3a", "rcon", ValueType::String,
        "\xef\xe0\xf0\xee\xeb\xfc");  // пароль
    // Every value keeps its form; hex lists come on one line, which regedit imports alike.
    EXPECT_EQ(fileText(),
              utf16le(u"Windows Registry Editor Version 5.00\r\n"
                      u"\r\n"
                      u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\drelwick\\Corvanel\\0.3a]\r\n"
                      u"@=\"по умолчанию\"\r\n"
                      u"\"hostname\"=\"Сервер \\\"Ёлка\\\"\"\r\n"
                      u"\"players\"=\"64\"\r\n"
                      u"\"chk1\"=dword:00000001\r\n"
                      u"\"path\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,5c,00,1f,04,30,04,"
                      u"3f,04,3a,04,30,04,00,00\r\n"
                      u"\"list\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
                      u"\"bin\"=hex:01,02,03,ff\r\n"
                      u"\"empty\"=\"\"\r\n"
                      u"\"rcon\"=\"пароль\"\r\n"
                      u"\r\n"
                      u"[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
                      u"\r\n"
                      u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\drelwick]\r\n"
                      u"\r\n"
                      u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\drelwick\\Corvanel]\r\n"
                      u"\r\n"));
}

TEST_F(RegistryTest, AUnicodeExportTheCodePageCannotHoldReadsWithQuestionMarksAndIsKept) {
    const std::string text = utf16le(
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\software\\k]\r\n"
        u"\"v\"=\"日本\"\r\n\"w\"=\"ok\"\r\n");
    writeFileText(text);
    std::uint32_t type = 0;
    std::string data;
    ASSERT_EQ(query("software\\k", "v", &type, &data), RegResult::Ok);
    EXPECT_EQ(data, "??");
    ASSERT_EQ(query("software\\k", "w", &type, &data), RegResult::Ok);
    EXPECT_EQ(data, "ok");
    RegHandle key = 0;
    ASSERT_EQ(registry.openKey(RootKey::LocalMachine, "software\\k", &key), RegResult::Ok);
    // Writing the file back would lose those characters, so setValue refuses with BadStore even
    // for another value, and the file stays byte for byte the same.
    EXPECT_EQ(registry.setValue(key, "w", ValueType::String, "new", 3), RegResult::BadStore);
    registry.closeKey(key);
    EXPECT_EQ(fileText(), text);
}

TEST_F(RegistryTest, AStringStoredWithItsNulIsWrittenQuoted) {
    set("software\\k", "a", ValueType::String, std::string("text\0", 5));
    set("software\\k", "b", ValueType::String, std::string("\0", 1));
    set("software\\k", "c", ValueType::String,
        std::string("two\0\0", 5));  // more than the NUL: bytes
    // Data ending in exactly one NUL is quoted without that NUL, and a lone NUL becomes "". Two
    // trailing NULs cannot be shown in quotes, so c keeps all five bytes as hex(1).
    EXPECT_EQ(fileText(),
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\software]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\software\\k]\r\n"
              "\"a\"=\"text\"\r\n\"b\"=\"\"\r\n\"c\"=hex(1):74,77,6f,00,00\r\n\r\n");
    // What a reader of the text gets stays the same.
    std::uint32_t type = 0;
    std::string data;
    ASSERT_EQ(query("software\\k", "a", &type, &data), RegResult::Ok);
    EXPECT_EQ(data, "text");
}

TEST_F(RegistryTest, NamesWithLineBreaksOrNulAreRefusedAndTheFileStaysReadable) {
    set("software\\k", "rcon", ValueType::String, "secret");
    const std::string before = fileText();
    // CR, LF or NUL in a name would break the line-based format or cut the name short. Key paths
    // and value names alike must be refused.
    const std::string bad[] = {"a\rb", "a\nb", std::string("a\0b", 3), "end\r\n"};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        RegHandle key = 0;
        EXPECT_EQ(registry.createKey(RootKey::LocalMachine, "software\\" + name, &key),
                  RegResult::InvalidParameter);
        // createKey on a key that exists opens it, giving a handle for the setValue check.
        ASSERT_EQ(registry.createKey(RootKey::LocalMachine, "software\\k", &key), RegResult::Ok);
        EXPECT_EQ(registry.setValue(key, name, ValueType::String, "x", 1),
                  RegResult::InvalidParameter);
        registry.closeKey(key);
        // Each refusal leaves the file unchanged, and the value stored before stays readable
        // afterwards.
        EXPECT_EQ(fileText(), before);
    }
    std::uint32_t type = 0;
    std::string data;
    ASSERT_EQ(query("software\\k", "rcon", &type, &data), RegResult::Ok);
    EXPECT_EQ(data, "secret");
}

TEST_F(RegistryTest, SpecialFilesReadAsUnreadableNeverHangAndAreNeverWritten) {
    const std::filesystem::path file = registry.fileOf(RootKey::LocalMachine);
    // There are three special files: a FIFO, whose open for reading blocks while nothing writes to
    // it; a symlink to /dev/zero, which supplies data without end; and a directory.
    const std::function<void()> makers[] = {
        [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
        [&] { std::filesystem::create_symlink("/dev/zero", file); },
        [&] { std::filesystem::create_directory(file); },
    };
    for (const auto& make : makers) {
        // Clears the special file from the previous round, including the directory.
        std::filesystem::remove_all(file);
        make();
        // symlink_status does not follow a link, so the second case records a symlink, not the
        // device.
        const auto kind = std::filesystem::symlink_status(file).type();
        // Each store runs in a child under runsToEnd, so a blocking open or an endless read is
        // stopped by the alarm and counts as failure. Reads must report NotFound and writes must
        // fail.
        EXPECT_TRUE(runsToEnd([&] {
            Registry store(temp.path());
            RegHandle key = 0;
            std::uint32_t type = 0, size = 0;
            return store.openKey(RootKey::LocalMachine, "software", &key) == RegResult::NotFound &&
                   store.queryValue(RootKey::LocalMachine, "v", &type, nullptr, &size) ==
                       RegResult::NotFound &&
                   store.createKey(RootKey::LocalMachine, "software", &key) != RegResult::Ok &&
                   store.setValue(RootKey::LocalMachine, "v", ValueType::String, "x", 1) !=
                       RegResult::Ok;
        })) << static_cast<int>(kind);
        // The file type is unchanged, so the store neither replaced the special file nor wrote
        // through it.
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), kind);
    }
    std::filesystem::remove_all(file);
}

TEST_F(RegistryTest, FoldersMadeForTheSettingsArePrivateWhateverTheUmask) {
    // With umask 0, folders made with default modes would be open to everyone. The store must
    // still make each missing folder 0700 and the file 0600.
    const mode_t previous = ::umask(0);
    Registry nested(temp.path() / "config" / "corvanel" / "registry");
    RegHandle key = 0;
    const RegResult created = nested.createKey(RootKey::LocalMachine, "software", &key);
    ::umask(previous);
    ASSERT_EQ(created, RegResult::Ok);
    for (const auto& folder :
         {temp.path() / "config", temp.path() / "config" / "corvanel", nested.folder()}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // The mask 07777 includes the setuid, setgid and sticky bits, so these must be clear too.
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    struct stat st {};
    ASSERT_EQ(::stat(nested.fileOf(RootKey::LocalMachine).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(RegistryTest, APastedExportOfManyKeysReadsWhole) {
    // Key blocks of one path in another case are one key, as on import.
    std::string text = "REGEDIT4\r\n\r\n";
    // 20000 sections check that a large file is read in full, down to the last key, k19999.
    for (int i = 0; i < 20000; ++i)
        text += "[HKEY_LOCAL_MACHINE\\software\\k" + std::to_string(i) + "]\r\n\"v\"=\"" +
                std::to_string(i) + "\"\r\n\r\n";
    // SOFTWARE\K7 differs from software\k7 only in case, so both blocks merge into one key. That
    // key holds "v" = "7" from the first block and "w" = "late" from the second.
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\K7]\r\n\"w\"=\"late\"\r\n";
    writeFileText(text);
    std::uint32_t type = 0;
    std::string data;
    ASSERT_EQ(query("software\\k19999", "v", &type, &data), RegResult::Ok);
    EXPECT_EQ(data, "19999");
    ASSERT_EQ(query("software\\k7", "w", &type, &data), RegResult::Ok);
    EXPECT_EQ(data, "late");
    ASSERT_EQ(query("software\\k7", "v", &type, &data), RegResult::Ok);
    EXPECT_EQ(data, "7");
}

TEST(RegFileFormat, ALaterLineOfTheSameNameReplacesTheValueInItsPlace) {
    // Several value counts check that the in-place replacement holds however many values come
    // before and after it.
    for (int values : {3, 15, 16, 40}) {
        SCOPED_TRACE(values);
        std::string text = "REGEDIT4\r\n[HKEY_USERS\\k]\r\n";
        for (int i = 0; i < values; ++i)
            text += "\"Name" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\r\n";
        // [HKEY_USERS\K] names the same key as [HKEY_USERS\k]. NAME1 replaces Name1 where it
        // stood, with the new type Dword. name0 replaces Name0's data. Both keep their first
        // spelling and the value count stays the same.
        text += "[HKEY_USERS\\K]\r\n\"NAME1\"=dword:00000001\r\n\"name0\"=\"new\"\r\n";
        // The second argument is the root under which every section must lie.
        const auto hive = parseRegFile(text, "HKEY_USERS");
        ASSERT_TRUE(hive.has_value());
        ASSERT_EQ(hive->keys.size(), 1u);
        const auto& found = hive->keys[0].values;
        ASSERT_EQ(found.size(), static_cast<size_t>(values));
        EXPECT_EQ(found[0].name, "Name0");
        EXPECT_EQ(found[0].data, "new");
        EXPECT_EQ(found[1].name, "Name1");
        EXPECT_EQ(found[1].type, ValueType::Dword);
        // The last value keeps its own data, which shows that no value was appended or dropped at
        // the end.
        EXPECT_EQ(found.back().data, std::to_string(values - 1));
    }
}

TEST(RegFileFormat, FormatThenParseIsTheSameHive) {
    RegHive hive;
    // The type 0x20 is none of the named types, and it must survive the round trip with its raw
    // bytes, as must the default value's empty name.
    hive.keys.push_back(
        {"a", {{"", ValueType::String, "def"}, {"x", 0x20, std::string("\0\1", 2)}}});
    hive.keys.push_back({"a\\b", {{"n", ValueType::Dword, std::string("\xff\xff\xff\xff", 4)}}});
    const auto parsed = parseRegFile(formatRegFile(hive, "HKEY_USERS"), "HKEY_USERS");
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->keys.size(), 2u);
    EXPECT_EQ(parsed->keys[0].values[0].data, "def");
    EXPECT_EQ(parsed->keys[0].values[1].type, 0x20u);
    EXPECT_EQ(parsed->keys[0].values[1].data, std::string("\0\1", 2));
    EXPECT_EQ(parsed->keys[1].values[0].data, std::string("\xff\xff\xff\xff", 4));
}

}  // namespace
