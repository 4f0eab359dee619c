// Contract tests of the program folder: the folder named by the command as it was started
// (a link's own folder, a PATH entry), as bytes, checked against the running executable.

#include "platform/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A windows-1251 folder name ("Сервер"), not valid UTF-8.
const std::string kAnsiName = "\xD1\xE5\xF0\xE2\xE5\xF0";

void makeFile(const fs::path& path, bool executable) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(ProgramFolderTest, InvokedProgramPathFollowsArgvZeroAndPath) {
    testsupport::TempFolder temp;
    const fs::path root = temp.path();
    makeFile(root / "first" / "tool", false);  // not executable: execvp passes it by
    makeFile(root / "second" / "tool", true);
    makeFile(root / "third" / "tool", true);
    makeFile(root / "cwd" / "tool", true);
    fs::create_directories(root / "second" / "folder");  // a folder is no program
    const fs::path cwd = root / "cwd";
    const std::string path = (root / "first").string() + ":" + (root / "second").string() + ":" +
                             (root / "third").string();

    struct Case {
        const char* what;
        std::string argv0, searchPath;
        std::optional<fs::path> expected;
    };
    const std::vector<Case> cases = {
        {"absolute", "/srv/" + kAnsiName + "/corvanel", path,
         fs::path("/srv/" + kAnsiName + "/corvanel")},
        {"relative to the current folder", "./tool", path, cwd / "tool"},
        {"relative with ..", "../srv/" + kAnsiName + "/./corvanel", path,
         root / "srv" / kAnsiName / "corvanel"},
        {"first executable PATH entry", "tool", path, root / "second" / "tool"},
        {"empty PATH entry is the current folder", "tool", ":" + path, cwd / "tool"},
        {"relative PATH entry", "tool", "../third", root / "third" / "tool"},
        {"not on PATH", "missing", path, std::nullopt},
        {"folder of that name is passed by", "folder", (root / "second").string(), std::nullopt},
        {"empty argv[0]", "", path, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::invokedProgramPath(c.argv0, c.searchPath, cwd), c.expected) << c.what;
    }
}

TEST(ProgramFolderTest, RunningProgramFolderIsTheLinksFolderWhenItNamesThisProgram) {
    testsupport::TempFolder temp;
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const fs::path executable(self);

    // A link to this very program in a folder whose name is windows-1251 bytes.
    const fs::path linkFolder = temp.path() / kAnsiName;
    fs::create_directories(linkFolder);
    fs::create_symlink(executable, linkFolder / "corvanel");
    EXPECT_EQ(platform::runningProgramFolder((linkFolder / "corvanel").c_str()), linkFolder);

    // argv[0] is only what the starter passed: another file, or nothing found, gives the
    // folder of the running executable.
    makeFile(temp.path() / "other" / "corvanel", true);
    EXPECT_EQ(platform::runningProgramFolder((temp.path() / "other" / "corvanel").c_str()),
              executable.parent_path());
    EXPECT_EQ(platform::runningProgramFolder("no-such-program-anywhere"), executable.parent_path());
    EXPECT_EQ(platform::runningProgramFolder(nullptr), executable.parent_path());
}

}  // namespace
