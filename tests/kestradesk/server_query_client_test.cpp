// The window-side query client against a loopback answerer in the test's event loop: answers
// arrive as signals, a stopped or silent server gives "no answer" in bounded time, and the
// event loop keeps running while a request waits.
#include "platform/qt/server_query_client.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/support/query_answerer.h"

namespace {

using platform::ServerQueryClient;
using platform::query::DetailedPlayer;
using platform::query::Opcode;
using platform::query::ServerInformation;
using testsupport::processEventsUntil;
using testsupport::QueryAnswerer;

// Everything the client signalled, in order.
struct Outcomes {
    // Each signal appends to its own vector, so count() is the total number of outcomes in any
    // order.
    explicit Outcomes(ServerQueryClient& client) {
        QObject::connect(&client, &ServerQueryClient::informationReceived,
                         [this](const ServerInformation& i) { information.push_back(i); });
        QObject::connect(&client, &ServerQueryClient::detailedPlayersReceived,
                         [this](const std::vector<DetailedPlayer>& p) { players.push_back(p); });
        QObject::connect(&client, &ServerQueryClient::noAnswer,
                         [this](Opcode o) { noAnswer.push_back(o); });
    }
    std::size_t count() const { return information.size() + players.size() + noAnswer.size(); }

    std::vector<ServerInformation> information;
    std::vector<std::vector<DetailedPlayer>> players;
    std::vector<Opcode> noAnswer;
};

TEST(ServerQueryClient, AnswersArriveAsSignalsPastStrayDatagrams) {
    QueryAnswerer server;
    server.players = {{3, "\xC2\xE0\xF1\xFF", 10, 40}, {17, "Bob", 0, 12}};
    // Two stray datagrams arrive first: a short one, and one a byte longer than kMaxAnswerSize.
    // The client has to skip both before reaching the real answers.
    server.strays = {"SAMP", std::string(platform::query::kMaxAnswerSize + 1, 'S')};
    ServerQueryClient client;
    Outcomes outcomes(client);

    client.requestInformation(server.endpoint());
    // Requests of different opcodes are pending at the same time.
    client.requestDetailedPlayers(server.endpoint());
    EXPECT_TRUE(client.isPending(Opcode::Information));
    EXPECT_EQ(outcomes.count(), 0u);  // never answered from inside the call
    // Both answers must arrive, one per opcode.
    ASSERT_TRUE(processEventsUntil([&] { return outcomes.count() == 2; }, 3000));

    ASSERT_EQ(outcomes.information.size(), 1u);
    // This is the answerer's fixed information answer.
    EXPECT_EQ(outcomes.information[0],
              (ServerInformation{false, 2, 50, "Test server", "lvdm", "ru"}));
    ASSERT_EQ(outcomes.players.size(), 1u);
    EXPECT_EQ(outcomes.players[0], server.players);
    EXPECT_TRUE(outcomes.noAnswer.empty());
    // A delivered answer clears its opcode's pending state.
    EXPECT_FALSE(client.isPending(Opcode::Information));
    EXPECT_FALSE(client.isPending(Opcode::DetailedPlayers));
}

TEST(ServerQueryClient, NoServerOrSilentServerGivesNoAnswerInBoundedTime) {
    // Building and destroying an answerer yields the endpoint of a port that nothing listens on.
    std::optional<QueryAnswerer> gone(std::in_place);
    const auto stoppedServer = gone->endpoint();
    gone.reset();
    QueryAnswerer silent;
    silent.silent = true;

    struct Case {
        const char* label;
        platform::query::Endpoint server;
        int timeoutMs, atLeastMs, belowMs;
    };
    // The closed port is known from the loopback's refusal, long before the timeout.
    const Case cases[] = {{"stopped", stoppedServer, 5000, 0, 1000},
                          {"silent", silent.endpoint(), 300, 280, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ServerQueryClient client;
        // The timeout is chosen from the label: "silent" gets 300 ms and the other case gets 5000
        // ms.
        client.setTimeout(
            std::chrono::milliseconds(c.label[0] == 's' && c.label[1] == 'i' ? 300 : 5000));
        Outcomes outcomes(client);
        // The window's own timer keeps ticking while the request waits.
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        // A 20 ms timer; five ticks show that the event loop ran for about 100 ms during the wait.
        tick.start(20);
        QElapsedTimer clock;
        clock.start();
        client.requestDetailedPlayers(c.server);
        ASSERT_TRUE(processEventsUntil([&] { return outcomes.count() > 0; }, 6000));
        EXPECT_GE(clock.elapsed(), c.atLeastMs);
        EXPECT_LT(clock.elapsed(), c.belowMs);
        EXPECT_EQ(outcomes.noAnswer, std::vector<Opcode>{Opcode::DetailedPlayers});
        // Ticks are checked only when the outcome must take time; a refused port may end before
        // five ticks.
        if (c.atLeastMs > 0) {
            EXPECT_GE(ticks, 5);
        }
        // Nothing further arrives for the ended request.
        processEventsUntil([] { return false; }, 100);
        EXPECT_EQ(outcomes.count(), 1u);
    }
    // The silent answerer saw exactly one request, so the client did not resend.
    EXPECT_EQ(silent.requests, 1);
}

// A peer that floods the client with answers to another request, or with garbage, neither
// holds up the event loop nor counts as an answer.
TEST(ServerQueryClient, FloodOfWrongDatagramsEndsInNoAnswer) {
    QueryAnswerer flooder;
    flooder.players = {{1, "Ann", 0, 0}};
    std::string otherServer =
        platform::query::buildRequest({{127, 0, 0, 2}, 7777}, Opcode::DetailedPlayers) +
        std::string("\x00\x00", 2);
    // The 2000 strays alternate between that datagram and "SAMPjunk".
    for (int i = 0; i < 2000; ++i) flooder.strays.push_back(i % 2 ? otherServer : "SAMPjunk");
    // The real answer is never sent, so only the 400 ms timeout can end the request.
    flooder.answerAfterStrays = false;
    ServerQueryClient client;
    client.setTimeout(std::chrono::milliseconds(400));
    Outcomes outcomes(client);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer clock;
    clock.start();

    client.requestDetailedPlayers(flooder.endpoint());
    ASSERT_TRUE(processEventsUntil([&] { return outcomes.count() > 0; }, 5000));
    // Even under the flood, the outcome must come within 2000 ms, with the timer still ticking.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(outcomes.noAnswer, std::vector<Opcode>{Opcode::DetailedPlayers});
    EXPECT_GE(ticks, 5);
}

TEST(ServerQueryClient, NewRequestReplacesThePendingOneOfItsKind) {
    QueryAnswerer silent;
    silent.silent = true;
    QueryAnswerer server;
    server.players = {{5, "Ann", 1, 1}};
    ServerQueryClient client;
    Outcomes outcomes(client);

    client.requestDetailedPlayers(silent.endpoint());
    // The second request of the same opcode replaces the first, so the silent endpoint's request
    // never produces an outcome.
    client.requestDetailedPlayers(server.endpoint());
    ASSERT_TRUE(processEventsUntil([&] { return outcomes.count() > 0; }, 3000));
    // The extra 100 ms checks that no late "no answer" arrives from the replaced request.
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(outcomes.count(), 1u);
    ASSERT_EQ(outcomes.players.size(), 1u);
    EXPECT_EQ(outcomes.players[0], server.players);
}

}  // namespace
