// Crash safety: a process that writes one of the programs' files is killed with SIGKILL at
// random moments, many times over; after every kill the file must hold the old content or the
// new one, whole, never a mix or a truncated file.

#include <fcntl.h>
#include <sys/mman.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/reg_file.h"
#include "tests/hardening/child_process.h"
#include "tests/support/temp_folder.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kKillsPerFile = 150;

struct WrittenFile {
    const char* kind;     // the writer's kind
    const char* file;     // relative to the folder
    const char* initial;  // put in place before the first write; nullptr: no file
};

void PrintTo(const WrittenFile& file, std::ostream* out) { *out << file.kind; }

class CrashSafety : public ::testing::TestWithParam<WrittenFile> {
protected:
    void SetUp() override {
        const int fd = ::open(counterFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, sizeof(std::uint64_t)), 0);
        void* mapped =
            ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        ASSERT_NE(mapped, MAP_FAILED);
        counter_ = static_cast<std::uint64_t*>(mapped);
        if (GetParam().initial != nullptr) {
            std::ofstream(path(), std::ios::binary) << GetParam().initial;
        }
    }
    void TearDown() override {
        if (counter_ != nullptr) ::munmap(counter_, sizeof(std::uint64_t));
    }

    fs::path path() const { return temp_.path() / GetParam().file; }
    fs::path counterFile() const { return temp_.path() / "writes.count"; }
    std::uint64_t writes() const { return std::atomic_ref<std::uint64_t>(*counter_).load(); }

    std::vector<std::string> writerArgs(const char* mode) const {
        return {hardening::writerProgram(), GetParam().kind, temp_.path().string(),
                counterFile().string(), mode};
    }

    std::string writeVariant(const char* variant) {
        const hardening::Child child = hardening::startChild(writerArgs(variant));
        EXPECT_GT(child.pid, 0);
        const int status = hardening::waitChild(child.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        return platform::readFile(path()).value_or("<missing>");
    }

    // Temporary files a killed writer left in the folder; they never stand in for the file.
    int leftovers() const {
        const std::string prefix = "." + path().filename().string() + ".";
        int count = 0;
        for (const auto& entry : fs::directory_iterator(path().parent_path())) {
            if (entry.path().filename().string().starts_with(prefix)) ++count;
        }
        return count;
    }

    testsupport::TempFolder temp_;
    std::uint64_t* counter_ = nullptr;
};

TEST_P(CrashSafety, AWriterKilledAtRandomMomentsLeavesTheOldOrTheNewFileWhole) {
    // The two contents, as the real code writes them; the loop alternates 0, 1, 0, ...
    const std::string contents[2] = {writeVariant("0"), writeVariant("1")};
    ASSERT_NE(contents[0], contents[1]);
    ASSERT_NE(contents[0].size(), contents[1].size());
    if (std::string(GetParam().kind) == "registry") {
        ASSERT_TRUE(platform::parseRegFile(contents[1], "HKEY_LOCAL_MACHINE"));
    }

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 40000);

    std::uint64_t totalWrites = 0;
    int lastFinishedWrite = 0;
    int writeInFlightLanded = 0;
    for (int kill = 0; kill < kKillsPerFile; ++kill) {
        std::atomic_ref<std::uint64_t>(*counter_).store(0);
        const hardening::Child child = hardening::startChild(writerArgs("loop"));
        ASSERT_GT(child.pid, 0);
        // Once the writer is in its loop, kill it at a random moment of it.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (writes() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100us);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child.pid, SIGKILL);
        const int status = hardening::waitChild(child.pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended on its own (a failed write?), status " << status;
        const std::uint64_t finished = writes();
        ASSERT_GT(finished, 0u) << "the writer never finished a write";
        totalWrites += finished;

        const std::string now = platform::readFile(path()).value_or("<missing>");
        // After n finished writes the n-th one's content stands, or the next one's when the
        // kill came after its rename but before it was counted.
        const std::string& lastFinished = contents[(finished - 1) % 2];
        const std::string& inFlight = contents[finished % 2];
        if (now == lastFinished) {
            ++lastFinishedWrite;
        } else if (now == inFlight) {
            ++writeInFlightLanded;
        } else {
            FAIL() << "kill " << kill << ": the file is neither old nor new, " << now.size()
                   << " bytes";
        }
    }
    const int left = leftovers();
    const std::string kind = GetParam().kind;
    if (kind == "install") {
        // Installed again and again, killed or not: one whole record, never a partial one.
        EXPECT_EQ(platform::readFile(temp_.path() / "mode.txt"), "\rrace\r\n");
    }
    if (kind == "install" || kind == "description" || kind == "server_config") {
        // The next write, under the folder's lock, clears what the killed ones left.
        writeVariant("0");
        EXPECT_EQ(leftovers(), 0);
    }
    std::printf(
        "[ %s ] kills %d, finished writes %llu, file after the kill: last finished "
        "write %d, write in flight %d; temporary files left %d\n",
        GetParam().kind, kKillsPerFile, static_cast<unsigned long long>(totalWrites),
        lastFinishedWrite, writeInFlightLanded, left);
    RecordProperty("kills", kKillsPerFile);
    RecordProperty("writes", static_cast<int>(totalWrites));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CrashSafety,
    ::testing::Values(WrittenFile{"registry", "registry/HKEY_LOCAL_MACHINE.reg", nullptr},
                      WrittenFile{
                          "description", "description.ini",
                          "[alpha]\r\ndesc=first\r\n[dm]\r\ndesc=old\r\n[omega]\r\ndesc=last\r\n"},
                      WrittenFile{"server_config", "server.cfg", "echo an older file\r\n"},
                      WrittenFile{"admin_command", "admcmd.acf", nullptr},
                      WrittenFile{"install", "gamemodes/race.amx", nullptr}),
    [](const auto& param) { return std::string(param.param.kind); });

}  // namespace
