// The stand-in server answers the query protocol from its server.cfg and players.txt, on the
// loopback address only, and stops answering when it is closed or told `query 0`.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/server_query.h"
#include "tests/support/free_port.h"
#include "tests/support/temp_folder.h"

#ifndef STANDIN_SERVER_PATH
#error "STANDIN_SERVER_PATH must name the built stand-in server"
#endif

namespace {

namespace fs = std::filesystem;
using namespace platform::query;
using namespace std::chrono_literals;
using testsupport::freePort;

// Local addresses (hex, as the kernel lists them) of the UDP sockets bound to `port`.
std::vector<std::string> udpAddressesOnPort(std::uint16_t port) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ":%04X", unsigned{port});
    std::vector<std::string> addresses;
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);  // heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        if (local.size() > 5 && local.compare(local.size() - 5, 5, suffix) == 0)
            addresses.push_back(local.substr(0, local.size() - 5));
    }
    return addresses;
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class StandinQueryTest : public ::testing::Test {
protected:
    void TearDown() override { stop(); }

    void start() {
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            if (::chdir(folder_.path().c_str()) == 0)
                ::execl(STANDIN_SERVER_PATH, "samp-server.exe", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // The answer to one request, asking again a bounded number of times while the stand-in
    // is still starting.
    std::optional<std::string> ask(Opcode opcode, int attempts = 30) {
        const std::string request = buildRequest(server_, opcode, 0xA1B2C3D4);
        for (int i = 0; i < attempts; ++i) {
            if (auto answer = exchange(server_, request, 100ms)) return answer;
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    testsupport::TempFolder folder_;
    Endpoint server_{{127, 0, 0, 1}, freePort()};
    pid_t pid_ = -1;
};

TEST_F(StandinQueryTest, AnswersFromItsConfigAndPlayersFile) {
    writeBytes(folder_.path() / "server.cfg",
               "echo Executing Server Config...\r\nmaxplayers 32\r\nport " +
                   std::to_string(server_.port) + " " +
                   "\r\nhostname \xD1\xE5\xF0\xE2\xE5\xF0 \xC2\xE0\xF1\xE8\r\n"
                   "gamemode0 lvdm 1\r\nlanguage \xD0\xF3\xF1\xF1\xEA\xE8\xE9\r\nquery 1\r\n");
    writeBytes(folder_.path() / "players.txt",
               "# id name score ping\r\n"
               "0 \xC2\xE0\xF1\xFF 10 32\r\n"
               "12\tBob -3\r\n"
               "\r\n"
               "300 TooHighId 1 1\r\n"
               "7 Two Names 1 1\r\n"
               "8 NoScore x\r\n"
               "9 ABCDEFGHIJKLMNOPQRSTUVWXY 1 1\r\n"
               "255 Last 2147483647 4294967295");
    start();

    const auto information = ask(Opcode::Information);
    ASSERT_TRUE(information);
    // Heard on the loopback address only (127.0.0.1 as the kernel writes it).
    EXPECT_EQ(udpAddressesOnPort(server_.port), std::vector<std::string>{"0100007F"});
    EXPECT_EQ(parseInformation(*information, server_),
              (ServerInformation{false, 3, 32, "\xD1\xE5\xF0\xE2\xE5\xF0 \xC2\xE0\xF1\xE8", "lvdm",
                                 "\xD0\xF3\xF1\xF1\xEA\xE8\xE9"}));

    const std::vector<DetailedPlayer> online = {{0, "\xC2\xE0\xF1\xFF", 10, 32},
                                                {12, "Bob", -3, 0},
                                                {255, "Last", 2147483647, 4294967295u}};
    const auto detailed = ask(Opcode::DetailedPlayers);
    ASSERT_TRUE(detailed);
    EXPECT_EQ(parseDetailedPlayers(*detailed, server_), online);

    const auto players = ask(Opcode::Players);
    ASSERT_TRUE(players);
    EXPECT_EQ(parsePlayers(*players, server_),
              (std::vector<Player>{{"\xC2\xE0\xF1\xFF", 10}, {"Bob", -3}, {"Last", 2147483647}}));

    const auto ping = ask(Opcode::Ping);
    ASSERT_TRUE(ping);
    EXPECT_TRUE(isPingAnswer(*ping, server_, 0xA1B2C3D4));

    const auto rules = ask(Opcode::Rules);
    ASSERT_TRUE(rules);
    EXPECT_TRUE(parseRules(*rules, server_));

    // Who is online is read at each request.
    writeBytes(folder_.path() / "players.txt", "4 Ann\n");
    EXPECT_EQ(parseDetailedPlayers(ask(Opcode::DetailedPlayers).value_or(""), server_),
              (std::vector<DetailedPlayer>{{4, "Ann", 0, 0}}));
    fs::remove(folder_.path() / "players.txt");
    EXPECT_EQ(parseDetailedPlayers(ask(Opcode::DetailedPlayers).value_or(""), server_),
              std::vector<DetailedPlayer>{});

    // Closed, it answers nothing, and the client knows it at once.
    stop();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(exchange(server_, buildRequest(server_, Opcode::Information), 1000ms));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
}

// Wake-ups of all the process's threads so far.
long contextSwitches(pid_t pid) {
    long total = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

// The answers come from a blocking receive, not a polling loop: between requests the stand-in
// does not wake at all.
TEST_F(StandinQueryTest, SleepsWhileNobodyAsks) {
    writeBytes(folder_.path() / "server.cfg", "port " + std::to_string(server_.port) + "\n");
    start();
    ASSERT_TRUE(ask(Opcode::Ping));
    const long before = contextSwitches(pid_);
    std::this_thread::sleep_for(500ms);
    EXPECT_LE(contextSwitches(pid_) - before, 1);
    EXPECT_TRUE(ask(Opcode::Ping, 1));
}

TEST_F(StandinQueryTest, QueryOffMeansNoAnswers) {
    writeBytes(folder_.path() / "server.cfg",
               "port " + std::to_string(server_.port) + "\nquery 0\nhostname x\n");
    start();
    // Its start is visible in its log; only then is the silence meaningful.
    for (int i = 0; i < 100 && !fs::exists(folder_.path() / "server_log.txt"); ++i)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(ask(Opcode::Information, 3));
}

}  // namespace
