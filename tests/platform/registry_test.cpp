// Contract of the settings store: registry semantics over a REGEDIT4 file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/reg_file.h"
#include "platform/registry.h"
#include "tests/support/temp_folder.h"

using namespace platform;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() : registry(temp.path()) {}

    std::string fileText() const {
        std::ifstream in(registry.fileOf(HKEY_LOCAL_MACHINE), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void writeFileText(const std::string& text) {
        std::ofstream(registry.fileOf(HKEY_LOCAL_MACHINE), std::ios::binary) << text;
    }
    void set(const std::string& path, const std::string& name, std::uint32_t type,
             const std::string& data) {
        RegHandle key = 0;
        ASSERT_EQ(registry.createKey(HKEY_LOCAL_MACHINE, path, &key), ERROR_SUCCESS);
        ASSERT_EQ(registry.setValue(key, name, type, data.data(),
                                    static_cast<std::uint32_t>(data.size())),
                  ERROR_SUCCESS);
        registry.closeKey(key);
    }
    // The value's type and data, read the two-step way: size first, then the data.
    long query(const std::string& path, const std::string& name, std::uint32_t* type,
               std::string* data) {
        RegHandle key = 0;
        const long opened = registry.openKey(HKEY_LOCAL_MACHINE, path, &key);
        if (opened != ERROR_SUCCESS) return opened;
        std::uint32_t size = 0;
        long result = registry.queryValue(key, name, type, nullptr, &size);
        if (result == ERROR_SUCCESS) {
            data->assign(size, '\x7f');
            result = registry.queryValue(key, name, type, data->data(), &size);
        }
        registry.closeKey(key);
        return result;
    }

    testsupport::TempFolder temp;
    Registry registry;
};

TEST_F(RegistryTest, OpeningAMissingKeyFailsAndCreatesNothing) {
    RegHandle key = 0;
    EXPECT_EQ(registry.openKey(HKEY_LOCAL_MACHINE, "software\\nobody", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(registry.fileOf(HKEY_LOCAL_MACHINE)));
}

TEST_F(RegistryTest, CreateMakesTheWholePathAndTheFileIsARegistryExport) {
    set("software\\drelwick\\Corvanel\\0.3a", "InstallPath", REG_SZ, "/srv/samp");
    set("software\\drelwick\\Corvanel\\0.3a", "n", REG_DWORD, std::string("\x2a\0\0\0", 4));
    set("software\\drelwick\\Corvanel\\0.3a", "multi", REG_SZ, std::string("a\r\nb\0c", 6));
    set("software\\drelwick\\Corvanel\\0.3a", "q\"uo\\te", REG_SZ, "C:\\x \"y\"");
    set("software\\drelwick\\Corvanel\\0.3a", "exp", REG_EXPAND_SZ, "%PATH%");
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
    struct stat st {};
    ASSERT_EQ(::stat(registry.fileOf(HKEY_LOCAL_MACHINE).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, ValuesReadBackWithTypeAndExactBytes) {
    struct Case {
        std::uint32_t type;
        std::string data;
    };
    const Case cases[] = {
        {REG_SZ, ""},
        {REG_SZ, "plain text"},
        {REG_SZ, "   "},
        {REG_SZ, std::string("before\0after", 12)},
        {REG_SZ, "\xcb\xee\xea\xe0\xeb\xfc\xed\xe0\xff \xf1\xe5\xf2\xfc"},  // cp1251
        {REG_SZ, "line\r\nbreak"},
        {REG_SZ, "back\\slash \"quoted\""},
        {REG_DWORD, std::string("\x01\x02\x03\x04", 4)},
        {REG_BINARY, std::string("\0\xff", 2)},
        {REG_EXPAND_SZ, "%HOME%"},
        {REG_QWORD, std::string(8, '\x11')},
        {REG_SZ, std::string(40000, 'x') + std::string(1, '\0') + "tail"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string name = "v" + std::to_string(i++);
        set("software\\k", name, c.type, c.data);
        // A second store sees the file as it is now.
        Registry fresh(temp.path());
        RegHandle key = 0;
        ASSERT_EQ(fresh.openKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\K", &key), ERROR_SUCCESS);
        std::uint32_t type = 0, size = 0;
        ASSERT_EQ(fresh.queryValue(key, name, &type, nullptr, &size), ERROR_SUCCESS) << name;
        std::string data(size, '?');
        ASSERT_EQ(fresh.queryValue(key, name, &type, data.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type) << name;
        EXPECT_EQ(data, c.data) << name;
    }
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    set("Software\\Drelwick", "HostName", REG_SZ, "one");
    set("SOFTWARE\\drelwick", "hostname", REG_SZ, "two");
    set("software\\DRELWICK", "\xc8\xec\xff", REG_SZ, "cyr");  // "Имя"
    std::uint32_t type = 0;
    std::string data;
    ASSERT_EQ(query("software\\drelwick", "HOSTNAME", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, "two");
    ASSERT_EQ(query("software\\drelwick", "\xe8\xec\xff", &type, &data), ERROR_SUCCESS);  // "имя"
    EXPECT_EQ(data, "cyr");
    const std::string text = fileText();
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Drelwick]"), std::string::npos);
    EXPECT_NE(text.find("\"HostName\"=\"two\""), std::string::npos);
    EXPECT_EQ(text.find("hostname"), std::string::npos);
}

TEST_F(RegistryTest, QueryErrors) {
    set("software\\k", "s", REG_SZ, "abcdef");
    std::uint32_t type = 0;
    std::string data;
    EXPECT_EQ(query("software\\k", "missing", &type, &data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(query("software\\missing", "s", &type, &data), ERROR_FILE_NOT_FOUND);

    RegHandle key = 0;
    ASSERT_EQ(registry.openKey(HKEY_LOCAL_MACHINE, "software\\k", &key), ERROR_SUCCESS);
    char small[3];
    std::uint32_t size = sizeof small;
    EXPECT_EQ(registry.queryValue(key, "s", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    registry.closeKey(key);
    EXPECT_EQ(registry.queryValue(key, "s", &type, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, AFileThatCannotBeParsedReadsAsEmptyAndIsNeverOverwritten) {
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
        EXPECT_EQ(query("software\\k", "v", &type, &data), ERROR_FILE_NOT_FOUND) << text;
        RegHandle key = 0;
        EXPECT_NE(registry.createKey(HKEY_LOCAL_MACHINE, "software\\other", &key), ERROR_SUCCESS);
        EXPECT_EQ(fileText(), text);
    }
}

TEST_F(RegistryTest, ReadsWhatAUserWroteByHand) {
    writeFileText(
        "REGEDIT4\n\n; edited by hand\n[HKEY_LOCAL_MACHINE\\software\\k]\n"
        "\"bin\"=hex:01,02,\\\n  03\n@=\"default\"\n\"sz\" = \"spaced\"\n");
    std::uint32_t type = 0;
    std::string data;
    ASSERT_EQ(query("software\\k", "bin", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(data, "\x01\x02\x03");
    ASSERT_EQ(query("software\\k", "", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, "default");
    ASSERT_EQ(query("software\\k", "sz", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, "spaced");
}

TEST_F(RegistryTest, AReplacedFileKeepsItsPermissions) {
    set("software\\k", "a", REG_SZ, "1");
    ASSERT_EQ(::chmod(registry.fileOf(HKEY_LOCAL_MACHINE).c_str(), 0640), 0);
    set("software\\k", "a", REG_SZ, "2");
    struct stat st {};
    ASSERT_EQ(::stat(registry.fileOf(HKEY_LOCAL_MACHINE).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(RegistryTest, AWriteRemovesCopiesLeftByAKilledWriter) {
    set("software\\k", "a", REG_SZ, "1");
    const auto leftover = temp.path() / ".HKEY_LOCAL_MACHINE.reg.Ab12Cd";
    const auto unrelated = temp.path() / ".HKEY_LOCAL_MACHINE.reg.lock.x";
    std::ofstream(leftover) << "rcon secret";
    std::ofstream(unrelated) << "keep";
    set("software\\k", "a", REG_SZ, "2");
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(unrelated));
}

TEST(RegFileFormat, FormatThenParseIsTheSameHive) {
    RegHive hive;
    hive.keys.push_back({"a", {{"", REG_SZ, "def"}, {"x", 0x20, std::string("\0\1", 2)}}});
    hive.keys.push_back({"a\\b", {{"n", REG_DWORD, std::string("\xff\xff\xff\xff", 4)}}});
    const auto parsed = parseRegFile(formatRegFile(hive, "HKEY_USERS"), "HKEY_USERS");
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->keys.size(), 2u);
    EXPECT_EQ(parsed->keys[0].values[0].data, "def");
    EXPECT_EQ(parsed->keys[0].values[1].type, 0x20u);
    EXPECT_EQ(parsed->keys[0].values[1].data, std::string("\0\1", 2));
    EXPECT_EQ(parsed->keys[1].values[0].data, std::string("\xff\xff\xff\xff", 4));
}

}  // namespace
