// Following the server's log: the last lines at first, new lines as they are written, a log
// cut short or replaced, a log that is missing; and the values the state window takes from
// server.cfg.

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "corvanel/server/server_config_values.h"
#include "corvanel/server/server_log_follower.h"
#include "tests/support/event_waiting.h"
#include "tests/support/temp_folder.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvanel::ServerLogFollower;
using testsupport::runEventsFor;
using testsupport::runEventsUntil;

// The follower is built on the log's path before any test writes the file; nothing is read until
// start().
class ServerLogFollowerTest : public ::testing::Test {
protected:
    fs::path logFile() const { return folder.path() / "server_log.txt"; }
    void append(const std::string& bytes) { append(logFile(), bytes); }
    // Binary append mode keeps the CR LF and single-byte text exactly as written, which the
    // line-splitting checks depend on.
    static void append(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
    }
    void overwrite(const std::string& bytes) {
        // Truncating keeps the same file at the same path but makes it shorter than what the
        // follower has already read.
        std::ofstream(logFile(), std::ios::binary | std::ios::trunc) << bytes;
    }
    bool lastLineIs(const QString& line) {
        return runEventsUntil(
            [&] { return !follower.lines().isEmpty() && follower.lines().last() == line; });
    }

    testsupport::TempFolder folder;
    // folder is declared first, so its path exists before the follower is built from it.
    ServerLogFollower follower{folder.path() / "server_log.txt"};
};

TEST_F(ServerLogFollowerTest, FirstLookKeepsTheLastLinesDecodedFromWindows1251) {
    std::string log;
    for (int i = 1; i <= 600; ++i) log += "line " + std::to_string(i) + "\r\n";
    log += "\xd1\xf2\xe0\xf0\xf2 \xf1\xe5\xf0\xe2\xe5\xf0\xe0\n";  // "Старт сервера"
    log += "unfinished";
    append(log);

    follower.start();

    ASSERT_EQ(follower.lines().size(), ServerLogFollower::kMaxLines);
    EXPECT_EQ(follower.lines().first(), "line 102");
    EXPECT_EQ(follower.lines().last(), QStringLiteral("Старт сервера"));
    EXPECT_TRUE(follower.logPresent());

    // The unfinished line shows once the server ends it.
    append(" now\nnext\r");
    ASSERT_TRUE(lastLineIs("unfinished now"));
    // A CR may be the first half of CR LF: the line is taken when what follows is known.
    append("\nlast\n");
    ASSERT_TRUE(lastLineIs("last"));
    // The last three lines show that CR LF, split across two writes, ended "next" only once and
    // added no empty line.
    EXPECT_EQ(follower.lines().mid(follower.lines().size() - 3),
              (QStringList{"unfinished now", "next", "last"}));
    // Adding lines drops the oldest ones, so the count stays at the cap.
    EXPECT_EQ(follower.lines().size(), ServerLogFollower::kMaxLines);
}

TEST_F(ServerLogFollowerTest, BurstOfManyLinesKeepsTheLastOnes) {
    append("first\n");
    follower.start();
    std::string burst;
    for (int i = 1; i <= 700; ++i) burst += "burst " + std::to_string(i) + "\n";
    append(burst);
    ASSERT_TRUE(lastLineIs("burst 700"));
    EXPECT_EQ(follower.lines().size(), ServerLogFollower::kMaxLines);
    // 701 lines arrived in all ("first" plus 700 burst lines), and the last 500 start at "burst
    // 201".
    EXPECT_EQ(follower.lines().first(), "burst 201");
}

TEST_F(ServerLogFollowerTest, TruncatedLogIsReadAgainFromItsStart) {
    append("old one\nold two\n");
    follower.start();
    overwrite("");
    // Shorter than what was read: the log was cut, whatever is written next is new.
    append("new\n");
    ASSERT_TRUE(lastLineIs("new"));
    // Lines read before the cut stay on show; only the read position goes back to the start of the
    // file.
    EXPECT_EQ(follower.lines(), (QStringList{"old one", "old two", "new"}));
}

TEST_F(ServerLogFollowerTest, RotatedLogIsFollowedInItsNewFile) {
    append("before rotation\n");
    follower.start();
    const fs::path old = folder.path() / "server_log.txt.1";
    fs::rename(logFile(), old);
    append("after rotation\n");
    ASSERT_TRUE(lastLineIs("after rotation"));
    // The old file, renamed away, is no longer followed.
    append(old, "late line of the old log\n");
    append("second of the new log\n");
    ASSERT_TRUE(lastLineIs("second of the new log"));
    EXPECT_EQ(follower.lines(),
              (QStringList{"before rotation", "after rotation", "second of the new log"}));
}

TEST_F(ServerLogFollowerTest, MissingLogIsWaitedForAndItsRemovalNoticed) {
    std::vector<bool> presence;
    // The handler is connected before start(), and only true then false is recorded, so starting
    // with no log emits no presenceChanged.
    QObject::connect(&follower, &ServerLogFollower::presenceChanged,
                     [&](bool present) { presence.push_back(present); });
    follower.start();
    EXPECT_FALSE(follower.logPresent());
    EXPECT_TRUE(follower.lines().isEmpty());

    append("created\n");
    ASSERT_TRUE(lastLineIs("created"));
    EXPECT_TRUE(follower.logPresent());

    fs::remove(logFile());
    ASSERT_TRUE(runEventsUntil([&] { return !follower.logPresent(); }));
    EXPECT_EQ(presence, (std::vector<bool>{true, false}));
    // What was read stays on show.
    EXPECT_EQ(follower.lines(), QStringList{"created"});
}

TEST_F(ServerLogFollowerTest, NothingIsReadOnceStopped) {
    append("one\n");
    follower.start();
    follower.stop();
    EXPECT_FALSE(follower.following());
    // stop() clears the lines on show as well as ending the reading.
    EXPECT_TRUE(follower.lines().isEmpty());

    int added = 0;
    QObject::connect(&follower, &ServerLogFollower::linesAdded, [&](int count) { added += count; });
    append("two\n");
    runEventsFor(200ms);
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(follower.lines().isEmpty());

    // Opened again, it starts afresh from the log's end.
    follower.start();
    // The restart reads the log's existing lines again, including "two", which was written while
    // stopped.
    EXPECT_EQ(follower.lines(), (QStringList{"one", "two"}));
}

TEST_F(ServerLogFollowerTest, FifoInTheLogsPlaceDoesNotHangTheWindow) {
    // With a FIFO at the log's path, a plain open for reading would wait for a writer. Finishing
    // start() within a second shows the follower does not block on it, and the FIFO is treated as
    // no log.
    ASSERT_EQ(::mkfifo(logFile().c_str(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    follower.start();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(follower.logPresent());
    EXPECT_TRUE(follower.lines().isEmpty());
}

TEST(ServerConfigValuesTest, GameModeAndPortAsTheServerReadsThem) {
    struct Case {
        const char* config;
        std::optional<std::string> gameMode;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"echo Executing Server Config...\r\nport 7777\r\ngamemode0 Los Santos RP 1\r\n",
         "Los Santos RP", 7777},
        {"gamemode0 dm\r\nport 8888\r\n", "dm", 8888},
        // The repeat count is the last word only when it is a number.
        {"gamemode0 Round 2 of 5\r\n", "Round 2 of", 7777},
        {"gamemode0 Zone 51a\r\n", "Zone 51a", 7777},
        {"GAMEMODE0 \xc3\xee\xf0\xee\xe4 1\nport 7000", "\xc3\xee\xf0\xee\xe4", 7000},
        {"gamemode0 first 1\r\ngamemode0 second 1\r\n", "first", 7777},
        {"hostname x\r\n", std::nullopt, 7777},
        {"gamemode0 x 1\r\nport 0\r\n", "x", 7777},
        {"gamemode0 x 1\r\nport 70000\r\n", "x", 7777},
        {"gamemode0 x 1\r\nport 77a\r\n", "x", 7777},
        {"gamemode01 wrong 1\r\nport  7778 \r\n", std::nullopt, 7778},
        {"", std::nullopt, 7777},
    };
    for (const Case& c : cases) {
        const corvanel::ServerConfigValues values = corvanel::parseServerConfigValues(c.config);
        // The config text is printed with a failed check, because the loop itself does not say
        // which case failed.
        EXPECT_EQ(values.gameMode, c.gameMode) << c.config;
        EXPECT_EQ(values.port, c.port) << c.config;
    }
    EXPECT_EQ(corvanel::readServerConfigValues("/nonexistent/server.cfg").gameMode, std::nullopt);
}

}  // namespace
