// Installing onto a full disk: a small tmpfs the test mounts itself holds the program folder.
// The installed .amx stays the old file whole, mode.txt gains no partial record, and the
// failure names the step and the full disk.

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "corvanel/catalogue/installation.h"
#include "platform/files.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

class FullDisk : public testsupport::CorvanelTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
        if (::mount("tmpfs", disk_.path().c_str(), "tmpfs", 0, "size=256k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted_ = true;
        folder_ = disk_.path() / "server";
        fs::create_directories(folder_ / "gamemodes");
        services->programFolder = folder_;
    }
    void TearDown() override {
        if (mounted_) ::umount2(disk_.path().c_str(), MNT_DETACH);
    }

    static void put(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string contentOf(const char* name) const {
        return platform::readFile(folder_ / name).value_or("<unreadable>");
    }
    // Takes every free block of the disk.
    void fillDisk() {
        std::ofstream filler(disk_.path() / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size())) {
        }
    }

    testsupport::TempFolder disk_;
    testsupport::TempFolder mods_;
    fs::path folder_;
    bool mounted_ = false;
};

TEST_F(FullDisk, ACopyThatDoesNotFitLeavesTheInstalledModeWhole) {
    const std::string oldMode(100 * 1024, 'o');
    put(folder_ / "gamemodes" / "race.amx", oldMode);
    put(folder_ / "mode.txt", "header\r\nrace\r\n");
    put(folder_ / "description.ini", "[race]\r\ndesc=old\r\n");
    put(mods_.path() / "race.amx", std::string(200 * 1024, 'n'));

    const corvanel::InstallOutcome outcome = corvanel::installModeFiles(
        *services, mods_.path() / "race.amx", QStringLiteral("race.amx"), QStringLiteral("race"));
    EXPECT_EQ(outcome.reached, corvanel::InstallStep::Copy);
    EXPECT_EQ(outcome.error, ENOSPC);
    EXPECT_EQ(contentOf("gamemodes/race.amx"), oldMode);
    EXPECT_EQ(contentOf("mode.txt"), "header\r\nrace\r\n");
    EXPECT_EQ(contentOf("description.ini"), "[race]\r\ndesc=old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "gamemodes"), {}), 1)
        << "no temporary copy is left";
}

TEST_F(FullDisk, ARecordThatDoesNotFitIsCutBackWhole) {
    // mode.txt ends 4 bytes before the end of its block: the record's first bytes fit, the
    // rest finds the disk full.
    const std::string modeList = "header\r\n" + std::string(4096 - 8 - 6, 'x') + "\r\n";
    ASSERT_EQ(modeList.size(), 4092u);
    put(folder_ / "mode.txt", modeList);
    put(folder_ / "description.ini", "");
    put(mods_.path() / "sumo.amx", "");  // an empty file needs no block of the disk
    fillDisk();

    const corvanel::InstallOutcome outcome = corvanel::installModeFiles(
        *services, mods_.path() / "sumo.amx", QStringLiteral("sumo.amx"), QStringLiteral("sumo"));
    EXPECT_EQ(outcome.reached, corvanel::InstallStep::ModeList);
    EXPECT_EQ(outcome.error, ENOSPC);
    EXPECT_EQ(contentOf("mode.txt"), modeList);
    EXPECT_EQ(contentOf("gamemodes/sumo.amx"), "");
}

}  // namespace
