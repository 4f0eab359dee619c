// Two processes store values in the settings store at the same moment, hundreds of times
// each: the store's lock and whole-file replacement must lose neither one's values.

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <string>

#include "corvanel/settings/settings_store.h"
#include "platform/files.h"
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
    for (const auto& writer : writers) ASSERT_GT(writer.pid, 0);
    // Both are started and waiting: let them go together.
    for (const auto& writer : writers) ::close(writer.startSignal);
    for (const auto& writer : writers) {
        const int status = hardening::waitChild(writer.pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    platform::Registry registry(folder);
    const auto text = platform::readFile(registry.fileOf(platform::RootKey::LocalMachine));
    ASSERT_TRUE(text.has_value());
    ASSERT_TRUE(platform::parseRegFile(*text, "HKEY_LOCAL_MACHINE").has_value());

    const auto stored = [&](const QString& name) {
        return corvanel::read_reg_string(registry, platform::RootKey::LocalMachine,
                                         corvanel::kSettingsKey, name, QStringLiteral("<missing>"))
            .toStdString();
    };
    for (const QString& tag : {QStringLiteral("a"), QStringLiteral("b")}) {
        // Each process's last write of each of its names.
        for (int name = 0; name < kNamesPerProcess; ++name) {
            int last = kWritesPerProcess - 1;
            while (last % kNamesPerProcess != name) --last;
            EXPECT_EQ(stored(tag + QString::number(name)),
                      (tag + ':' + QString::number(last)).toStdString());
        }
    }
    // The value both wrote holds the last write of one of them.
    const std::string last = std::to_string(kWritesPerProcess - 1);
    EXPECT_TRUE(stored("last") == "a:" + last || stored("last") == "b:" + last) << stored("last");
    std::printf("[ concurrent ] 2 processes, %d stores each\n", 2 * kWritesPerProcess);
}

}  // namespace
