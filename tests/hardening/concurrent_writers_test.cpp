// Two processes write at the same moment, hundreds of times each: the settings store, and the
// program folder's description.ini and mode.txt. Locks and whole-file replacement must lose
// neither one's writes.

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <filesystem>
#include <string>

#include "corvanel/settings/settings_store.h"
#include "platform/files.h"
#include "platform/ini_profile.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "tests/hardening/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kWritesPerProcess = 200;
constexpr int kNamesPerProcess = 8;

TEST(ConcurrentWriters, TwoProcessesStoringAtOnceLoseNothing) {
    testsupport::TempFolder temp;
    const std::filesystem::path folder = temp.path() / "registry";
    const std::string count = std::to_string(kWritesPerProcess);
    hardening::Child writers[2] = {
        hardening::startChild(
            {hardening::writerProgram(), "concurrent", folder.string(), "a", count}, true),
        hardening::startChild(
            {hardening::writerProgram(), "concurrent", folder.string(), "b", count}, true),
    };
    // A failed start stops the test here before either child is released. The writer reads stdin
    // until end of input, so closing each startSignal on the next line lets both begin storing at
    // nearly the same moment.
    for (const auto& writer : writers) ASSERT_GT(writer.pid, 0);
    // Both are started and waiting: let them go together.
    for (const auto& writer : writers) ::close(writer.startSignal);
    // Both children are reaped before anything is read, so the checks see only the final state of
    // the store.
    for (const auto& writer : writers) {
        const int status = hardening::waitChild(writer.pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    platform::Registry registry(folder);
    const auto text = platform::readFile(registry.fileOf(platform::RootKey::LocalMachine));
    ASSERT_TRUE(text.has_value());
    // The store's file must still parse whole after both processes replaced it, before single
    // values are read from it.
    ASSERT_TRUE(platform::parseRegFile(*text, "HKEY_LOCAL_MACHINE").has_value());

    // An absent value reads back as "<missing>". That never equals an expected "tag:n", so it
    // shows in the failure message.
    const auto stored = [&](const QString& name) {
        return corvanel::readRegString(registry, platform::RootKey::LocalMachine,
                                       corvanel::kSettingsKey, name, QStringLiteral("<missing>"))
            .toStdString();
    };
    for (const QString& tag : {QStringLiteral("a"), QStringLiteral("b")}) {
        // Each process's last write of each of its names.
        for (int name = 0; name < kNamesPerProcess; ++name) {
            // This is the highest i below 200 that the writer stored under this name (i % 8 ==
            // name). For example, name 7 gives 199, so "a7" must hold "a:199", and name 0 steps
            // down to 192, so "a0" must hold "a:192".
            int last = kWritesPerProcess - 1;
            while (last % kNamesPerProcess != name) --last;
            EXPECT_EQ(stored(tag + QString::number(name)),
                      (tag + ':' + QString::number(last)).toStdString());
        }
    }
    // The value both wrote holds the last write of one of them.
    const std::string last = std::to_string(kWritesPerProcess - 1);
    // Both processes store "last" on every iteration, so the one that finished later wins. Its
    // final value is that tag's write 199.
    EXPECT_TRUE(stored("last") == "a:" + last || stored("last") == "b:" + last) << stored("last");
    // Each iteration stores two values, the tagged name and "last", so each process makes 400
    // stores.
    std::printf("[ concurrent ] 2 processes, %d stores each\n", 2 * kWritesPerProcess);
}

}  // namespace

namespace {

// Each process writes descriptions for sections tag+n and installs modes named tag_n, for n from 0
// to 99.
constexpr int kCatalogueWritesPerProcess = 100;

// Two programs on one server folder, each writing descriptions and installing modes: the
// folder's write lock keeps every section of description.ini and every record of mode.txt.
TEST(ConcurrentWriters, TwoProcessesWritingTheCatalogueAtOnceLoseNothing) {
    testsupport::TempFolder temp;
    const std::filesystem::path folder = temp.path();
    // The installs copy into gamemodes and copy from source.amx. mode.txt starts with one header
    // line, which the final line count adds as 1. description.ini starts empty.
    std::filesystem::create_directory(folder / "gamemodes");
    ASSERT_TRUE(platform::replaceFile(folder / "source.amx", "AMX"));
    ASSERT_TRUE(platform::replaceFile(folder / "mode.txt", "header\r\n"));
    ASSERT_TRUE(platform::replaceFile(folder / "description.ini", ""));
    const std::string count = std::to_string(kCatalogueWritesPerProcess);
    hardening::Child writers[2] = {
        hardening::startChild(
            {hardening::writerProgram(), "concurrent_catalogue", folder.string(), "a", count},
            true),
        hardening::startChild(
            {hardening::writerProgram(), "concurrent_catalogue", folder.string(), "b", count},
            true),
    };
    for (const auto& writer : writers) ASSERT_GT(writer.pid, 0);
    for (const auto& writer : writers) ::close(writer.startSignal);
    for (const auto& writer : writers) {
        const int status = hardening::waitChild(writer.pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    // With value_or(""), an unreadable mode.txt fails every record check instead of stopping the
    // test.
    const std::string modeList = platform::readFile(folder / "mode.txt").value_or("");
    int missingSections = 0;
    int missingRecords = 0;
    for (const char* tag : {"a", "b"}) {
        for (int i = 0; i < kCatalogueWritesPerProcess; ++i) {
            const std::string name = std::string(tag) + "_" + std::to_string(i);
            // Descriptions go to sections without the underscore. For example, section "a7" holds
            // desc "a_7", kept apart from the install's own section "a_7".
            const std::string section = std::string(tag) + std::to_string(i);
            if (platform::getPrivateProfileString(section, "desc", "", 1000,
                                                  folder / "description.ini") != name) {
                ++missingSections;
            }
            // Each installed mode has its record once and its placeholder description.
            const std::string record = "\r\n" + name + "\r\n";
            // Searching for "\r\n" + name + "\r\n" matches a whole line, so "a_1" is not found
            // inside "a_10". The second search, from at + 1, catches a record written twice.
            const size_t at = modeList.find(record);
            if (at == std::string::npos || modeList.find(record, at + 1) != std::string::npos ||
                platform::getPrivateProfileString(name, "desc", "", 1000,
                                                  folder / "description.ini")
                    .empty()) {
                ++missingRecords;
            }
        }
    }
    EXPECT_EQ(missingSections, 0);
    EXPECT_EQ(missingRecords, 0);
    const size_t lines = static_cast<size_t>(std::count(modeList.begin(), modeList.end(), '\n'));
    // The header plus 100 records from each of the two processes gives 1 + 200 = 201 newlines. A
    // torn or repeated record changes this count.
    EXPECT_EQ(lines, 1u + 2 * kCatalogueWritesPerProcess) << "no record is split or extra";
    std::printf("[ concurrent ] 2 processes, %d descriptions and %d installs each\n",
                kCatalogueWritesPerProcess, kCatalogueWritesPerProcess);
}

}  // namespace
