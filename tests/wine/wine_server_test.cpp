// The Windows stand-in server run through Wine as the mode manager runs it: started with
// windows-1251 as its ANSI code page under a UTF-8 desktop locale, found as the folder's
// server, and closed so that its console close handler runs.

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/process.h"
#include "tests/support/waiting.h"
#include "tests/support/windows_standin_server.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::kDriftAnsi;
using testsupport::waitUntil;

class WineServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("WINEPREFIX"), nullptr) << "the prefix fixture sets WINEPREFIX";
        std::string pattern = (fs::temp_directory_path() / "wine_server_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = fs::canonical(pattern);
        testsupport::installWindowsStandinServer(folder_);
        std::ofstream(folder_ / "server.cfg", std::ios::binary)
            << "hostname Test\r\ngamemode0 " << kDriftAnsi << " 1\r\n";
    }
    void TearDown() override {
        for (const auto& process : platform::findServerProcesses(folder_)) {
            platform::requestClose(process, platform::CloseRequest::Kill);
        }
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::istringstream in(platform::readFile(folder_ / "server_log.txt").value_or(""));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    std::string logText() const {
        std::string text;
        for (const std::string& line : logLines()) text += line + "\n";
        return text;
    }
    bool logged(const std::string& prefix) const {
        for (const std::string& line : logLines()) {
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    fs::path folder_;
};

TEST_F(WineServerTest, RunsWithTheCyrillicCodePageAndClosesThroughItsHandler) {
    const platform::StartedProgram started = platform::startProgram(
        folder_ / "samp-server.exe", {}, folder_, platform::WindowStyle::MinimizedNoActivate);
    ASSERT_TRUE(started) << started.error;
    EXPECT_TRUE(started.throughWine);
    // The first start in a prefix is the slow one.
    ASSERT_TRUE(waitUntil([&] { return logged("amx="); }, 90s)) << logText();

    std::string windowsFolder = "Z:" + folder_.string();
    for (char& c : windowsFolder) {
        if (c == '/') c = '\\';
    }
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 4u) << logText();
    EXPECT_EQ(lines[0].substr(0, 10), "start pid=");
    EXPECT_TRUE(lines[0].ends_with(" gamemode0=" + kDriftAnsi + " 1")) << lines[0];
    EXPECT_EQ(lines[1], "cwd=" + windowsFolder);
    EXPECT_EQ(lines[2], "acp=1251");
    EXPECT_EQ(lines[3], "amx=gamemodes\\" + kDriftAnsi + ".amx opened");

    // Found as the folder's server, by the process the start gave.
    const std::vector<platform::ServerProcess> found = platform::findServerProcesses(folder_);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pid, started.pid);
    EXPECT_TRUE(found[0].throughWine);
    EXPECT_TRUE(platform::isRunning(found[0]));

    // The close request reaches the program's console close handler, which ends it cleanly.
    ASSERT_EQ(platform::requestCloseOfServer(folder_ / "samp-server.exe").size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return !platform::isRunning(found[0]); }, 20s)) << logText();
    const std::vector<std::string> after = logLines();
    ASSERT_EQ(after.size(), 6u) << logText();
    EXPECT_EQ(after[4], "close event=0");  // CTRL_C_EVENT
    EXPECT_EQ(after[5], "stop" + lines[0].substr(5, lines[0].find(' ', 6) - 5));
}

// A Windows server that ignores the polite request gets SIGTERM, the fallback.
TEST_F(WineServerTest, FirmCloseEndsTheServerUnderWine) {
    const platform::StartedProgram started = platform::startProgram(
        folder_ / "samp-server.exe", {}, folder_, platform::WindowStyle::MinimizedNoActivate);
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitUntil([&] { return logged("amx="); }, 90s)) << logText();
    const platform::ServerProcess process{started.pid, true, started.started};
    ASSERT_TRUE(platform::requestClose(process, platform::CloseRequest::Firm));
    EXPECT_TRUE(waitUntil([&] { return !platform::isRunning(process); }, 20s));
    EXPECT_FALSE(logged("close event=")) << "SIGTERM ends Wine's process without the handler";
}

}  // namespace
