// The order of the calls a writer makes, recorded with strace: the temporary file is flushed
// to disk before it is renamed over the old file, and the folder is flushed after the rename,
// so that a power cut leaves the old file or the new one (a kill cannot show this: the page
// cache outlives the process).

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/hardening/child_process.h"
#include "tests/support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

struct Writer {
    const char* kind;
    const char* file;  // relative to the folder
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.kind; }

class WriteOrder : public ::testing::TestWithParam<Writer> {};

TEST_P(WriteOrder, TheTemporaryFileIsFlushedBeforeTheRenameAndTheFolderAfterIt) {
    if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is missing";
    testsupport::TempFolder temp;
    const fs::path folder = temp.path();
    const fs::path target = folder / GetParam().file;
    const fs::path trace = folder / "trace.txt";
    // Once to put the file in place (the install creates its folders), then the traced write.
    const std::vector<std::string> write = {hardening::writerProgram(), GetParam().kind,
                                            folder.string(), (folder / "unused").string()};
    for (const bool traced : {false, true}) {
        std::vector<std::string> args;
        if (traced) {
            // LeakSanitizer cannot run under ptrace: a sanitizer build's writer checks no leaks
            // while it is traced (later options win over the ones the test run sets).
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string asanOptions =
                "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0";
            args = {"/usr/bin/env",
                    asanOptions,
                    "strace",
                    "-f",
                    "-qq",
                    "-o",
                    trace.string(),
                    "-e",
                    "trace=openat,fsync,fdatasync,rename,renameat,renameat2,close"};
        }
        args.insert(args.end(), write.begin(), write.end());
        args.push_back(traced ? "1" : "0");
        const hardening::Child child = hardening::startChild(args);
        ASSERT_GT(child.pid, 0);
        const int status = hardening::waitChild(child.pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    const std::string tempPrefix =
        (target.parent_path() / ("." + target.filename().string() + ".")).string();
    const std::regex openat(R"re(openat\(AT_FDCWD, "([^"]*)", ([^)]*)\)\s+= (\d+))re");
    const std::regex fsync(R"re(f(?:data)?sync\((\d+)\)\s+= 0)re");
    const std::regex close(R"re(close\((\d+)\))re");
    const std::regex rename(
        R"re(rename(?:at2?)?\((?:AT_FDCWD, )?"([^"]*)", (?:AT_FDCWD, )?"([^"]*)")re");

    // The console writes by bare names in its working folder, the test's folder.
    const auto absolute = [&](const std::string& path) {
        return fs::path(path).is_absolute() ? fs::path(path) : (folder / path).lexically_normal();
    };
    // Follows the trace: which descriptor names which path, what was flushed.
    std::map<std::string, std::string> pathOfFd;
    bool tempFlushed = false;
    bool renamed = false;
    bool folderFlushedAfterRename = false;
    int renames = 0;
    std::string line;
    while (std::getline(text, line)) {
        std::smatch m;
        if (std::regex_search(line, m, openat)) {
            pathOfFd[m[3]] = absolute(m[1]).string();
        } else if (std::regex_search(line, m, fsync)) {
            const std::string path = pathOfFd[m[1]];
            if (path.starts_with(tempPrefix)) tempFlushed = true;
            if (renamed && (fs::path(path) / "").lexically_normal() ==
                               (target.parent_path() / "").lexically_normal()) {
                folderFlushedAfterRename = true;
            }
        } else if (std::regex_search(line, m, rename)) {
            if (absolute(m[2]) != target) continue;
            ++renames;
            EXPECT_TRUE(absolute(m[1]).string().starts_with(tempPrefix)) << line;
            EXPECT_TRUE(tempFlushed) << "renamed before the temporary file was flushed";
            renamed = true;
        } else if (std::regex_search(line, m, close)) {
            pathOfFd.erase(m[1]);
        }
    }
    EXPECT_EQ(renames, 1) << text.str();
    EXPECT_TRUE(folderFlushedAfterRename) << "the folder was not flushed after the rename";
}

INSTANTIATE_TEST_SUITE_P(Writers, WriteOrder,
                         ::testing::Values(Writer{"description", "description.ini"},
                                           Writer{"server_config", "server.cfg"},
                                           Writer{"registry", "registry/HKEY_LOCAL_MACHINE.reg"},
                                           Writer{"admin_command", "admcmd.acf"},
                                           Writer{"install", "gamemodes/race.amx"}),
                         [](const auto& param) { return std::string(param.param.kind); });

}  // namespace
