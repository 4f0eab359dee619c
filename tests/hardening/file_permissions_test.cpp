// Permissions of the files the programs replace: the settings store's file is created 0600
// whatever the umask (it holds the rcon password), and every replaced file keeps its mode and
// its owner, so that a root-run program does not take over a user's file or open it up.

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "corvanel/catalogue/descriptions.h"
#include "corvanel/server/server_config.h"
#include "corvanel/settings/settings_store.h"
#include "kestradesk/admin_command_file.h"
#include "tests/support/corvanel_fixture.h"

namespace {
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

struct stat statOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

class FilePermissions : public testsupport::CorvanelTest {
protected:
    void storeHostname(const QString& text) {
        corvanel::writeRegString(registry, platform::RootKey::LocalMachine, corvanel::kSettingsKey,
                                 QStringLiteral("hostname"), text);
    }
};

TEST_F(FilePermissions, TheSettingsFileIsCreated0600AndStaysSoUnderAnOpenUmask) {
    const mode_t previous = ::umask(0);
    storeHostname(QStringLiteral("первый"));
    const mode_t created = statOf(registryFile()).st_mode & 07777;
    storeHostname(QStringLiteral("второй"));
    const mode_t replaced = statOf(registryFile()).st_mode & 07777;
    ::umask(previous);
    EXPECT_EQ(created, 0600u);
    EXPECT_EQ(replaced, 0600u);
}

TEST_F(FilePermissions, ReplacedFilesKeepTheirModeAndOwner) {
    struct Case {
        const char* name;
        fs::path file;
        std::function<bool()> write;  // through the program's own code
    };
    const fs::path folder = services->programFolder;
    const Case cases[] = {
        {"settings store", registryFile(),
         [&] {
             storeHostname(QStringLiteral("Главный"));
             return true;
         }},
        {"description.ini", folder / "description.ini",
         [&] {
             return corvanel::writeDescription(*services, QStringLiteral("dm"),
                                               QStringLiteral("desc"), QStringLiteral("бой"));
         }},
        {"server.cfg", folder / "server.cfg",
         [&] {
             corvanel::ServerSettings settings;
             settings.modeName = QStringLiteral("dm");
             return corvanel::writeServerConfig(*services, settings,
                                                corvanel::CommandVariant::Full);
         }},
        {"admcmd.acf", folder / "admcmd.acf",
         [&] {
             // The console writes into its working folder.
             const fs::path previous = fs::current_path();
             fs::current_path(folder);
             const bool written = kestradesk::writeAdminCommandFile(QStringLiteral("7"),
                                                                    kestradesk::AdminAction::Kick);
             fs::current_path(previous);
             return written;
         }},
    };
    storeHostname(QStringLiteral("старый"));  // the settings file exists
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fs::exists(c.file)) std::ofstream(c.file, std::ios::binary) << "old";
        // An unusual mode and another user's file: both must survive the replacement.
        ASSERT_EQ(::chmod(c.file.c_str(), 0604), 0);
        ASSERT_EQ(::chown(c.file.c_str(), kNobody, kNobody), 0);
        const ino_t before = statOf(c.file).st_ino;

        ASSERT_TRUE(c.write());
        const struct stat after = statOf(c.file);
        EXPECT_NE(after.st_ino, before) << "not replaced";
        EXPECT_EQ(after.st_mode & 07777, 0604u);
        EXPECT_EQ(after.st_uid, kNobody);
        EXPECT_EQ(after.st_gid, kNobody);
    }
}

}  // namespace

namespace {

TEST_F(FilePermissions, ServerCfgIsCreatedForItsOwnerOnlyAndAnExistingOneKeepsItsMode) {
    corvanel::ServerSettings settings;
    settings.modeName = QStringLiteral("dm");
    settings.rcon = QStringLiteral("secret");
    const fs::path config = services->programFolder / "server.cfg";
    const mode_t previous = ::umask(0);
    const bool created =
        corvanel::writeServerConfig(*services, settings, corvanel::CommandVariant::Full);
    const mode_t createdMode = statOf(config).st_mode & 07777;
    ::chmod(config.c_str(), 0640);  // the operator lets the server's group read it
    const bool rewritten =
        corvanel::writeServerConfig(*services, settings, corvanel::CommandVariant::Menu);
    ::umask(previous);
    ASSERT_TRUE(created && rewritten);
    EXPECT_EQ(createdMode, 0600u);
    EXPECT_EQ(statOf(config).st_mode & 07777, 0640u);
}

}  // namespace
