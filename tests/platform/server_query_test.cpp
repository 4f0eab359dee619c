// The query protocol's requests and answers as a server sends them, the answers a hostile or
// broken peer could send instead, and one exchange over the loopback address.
#include "platform/server_query.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::query;
using namespace std::string_literals;

// The server endpoint that answers echo in their header. The parsers take it so they can refuse an
// answer meant for another server.
const Endpoint kLocal{{127, 0, 0, 1}, 7777};

// Little-endian numbers and length-prefixed texts, as the server writes them.
std::string le(std::uint64_t value, int bytes) {
    std::string out;
    // Appends the low `bytes` bytes, least significant first: le(7777, 2) gives 61 1E. Higher bits
    // are dropped, so le(256, 1) gives 00.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}
// text8's length prefix keeps only the size's low byte, while text32 gives the size four bytes.
std::string text8(const std::string& s) { return le(s.size(), 1) + s; }
std::string text32(const std::string& s) { return le(s.size(), 4) + s; }

std::string answerHeader(char opcode, const Endpoint& server = kLocal) {
    // A server echoes the request's magic, address, port and opcode, so an answer's header is the
    // request's first kHeaderSize bytes.
    return buildRequest(server, static_cast<Opcode>(opcode)).substr(0, kHeaderSize);
}

std::string detailedAnswer(const std::vector<DetailedPlayer>& players) {
    // The layout is a two-byte count, then for each player a one-byte id, a name with a one-byte
    // length, a score as four-byte two's complement through the uint32 cast, and a four-byte ping.
    std::string out = answerHeader('d') + le(players.size(), 2);
    for (const auto& p : players)
        out += le(p.id, 1) + text8(p.name) + le(static_cast<std::uint32_t>(p.score), 4) +
               le(p.ping, 4);
    return out;
}

TEST(ServerQueryRequest, BytesAsTheServerExpectsThem) {
    EXPECT_EQ(buildRequest(kLocal, Opcode::Information), "SAMP\x7F\x00\x00\x01\x61\x1Ei"s);
    EXPECT_EQ(buildRequest({{192, 168, 1, 250}, 7778}, Opcode::DetailedPlayers),
              "SAMP\xC0\xA8\x01\xFA\x62\x1E"
              "d"s);
    EXPECT_EQ(buildRequest(kLocal, Opcode::Ping, 0x04030201),
              "SAMP\x7F\x00\x00\x01\x61\x1Ep\x01\x02\x03\x04"s);
}

// Answers shaped like a running server's, written out byte by byte.
const std::string kInformationAnswer =
    "SAMP\x7F\x00\x00\x01\x61\x1Ei"s
    "\x00"s                                                       // no password
    "\x03\x00"s                                                   // 3 players
    "\x32\x00"s                                                   // of 50
    "\x0B\x00\x00\x00\xD1\xE5\xF0\xE2\xE5\xF0 \xC2\xE0\xF1\xE8"s  // "Сервер Васи"
    "\x04\x00\x00\x00lvdm"s
    "\x07\x00\x00\x00\xD0\xF3\xF1\xF1\xEA\xE8\xE9"s;  // "Русский"
const std::string kDetailedAnswer =
    "SAMP\x7F\x00\x00\x01\x61\x1E"
    "d"s
    "\x02\x00"s
    "\x00\x04\xC2\xE0\xF1\xFF\x0A\x00\x00\x00\x20\x00\x00\x00"s  // 0 "Вася" score 10 ping 32
    "\x0C\x03"
    "Bob\xFF\xFF\xFF\xFF\x00\x01\x00\x00"s;  // 12 "Bob" score -1 ping 256

TEST(ServerQueryAnswer, InformationWithCyrillicTexts) {
    const auto information = parseInformation(kInformationAnswer, kLocal);
    ASSERT_TRUE(information);
    // The texts come back as the same code-page bytes the server sent, without any conversion.
    EXPECT_EQ(*information,
              (ServerInformation{false, 3, 50, "\xD1\xE5\xF0\xE2\xE5\xF0 \xC2\xE0\xF1\xE8", "lvdm",
                                 "\xD0\xF3\xF1\xF1\xEA\xE8\xE9"}));
}

TEST(ServerQueryAnswer, DetailedPlayersWithCyrillicName) {
    const auto players = parseDetailedPlayers(kDetailedAnswer, kLocal);
    ASSERT_TRUE(players);
    EXPECT_EQ(*players,
              (std::vector<DetailedPlayer>{{0, "\xC2\xE0\xF1\xFF", 10, 32}, {12, "Bob", -1, 256}}));
}

TEST(ServerQueryAnswer, EmptyServer) {
    // A count of zero gives an empty list, not a failure.
    EXPECT_EQ(parseDetailedPlayers(answerHeader('d') + "\x00\x00"s, kLocal),
              std::vector<DetailedPlayer>{});
    EXPECT_EQ(parsePlayers(answerHeader('c') + "\x00\x00"s, kLocal), std::vector<Player>{});
    EXPECT_EQ(parseRules(answerHeader('r') + "\x00\x00"s, kLocal), std::vector<Rule>{});
    // A password byte of 1 reads as true, and three empty four-byte-length texts are accepted.
    const auto information = parseInformation(
        answerHeader('i') + "\x01"s + le(0, 2) + le(1000, 2) + text32("") + text32("") + text32(""),
        kLocal);
    ASSERT_TRUE(information);
    EXPECT_EQ(*information, (ServerInformation{true, 0, 1000, "", "", ""}));
}

// The longest list a server sends: 100 players with names of the longest kind.
TEST(ServerQueryAnswer, FullPlayerLists) {
    std::vector<DetailedPlayer> detailed;
    std::string shortList = answerHeader('c') + le(100, 2);
    std::vector<Player> expectedShort;
    for (int i = 0; i < 100; ++i) {
        // Each name is 24 bytes of one character, cycling through 32 values. Ids run from 199 down
        // to 100, and scores cross from negative to positive.
        std::string name(24, static_cast<char>('\xC0' + i % 32));
        detailed.push_back({static_cast<std::uint8_t>(199 - i), name, i * 1000 - 5000,
                            static_cast<std::uint32_t>(i * 7)});
        // Each short-list score -i is written as the four bytes of its unsigned form and must read
        // back as -i.
        shortList += text8(name) + le(static_cast<std::uint32_t>(-i), 4);
        expectedShort.push_back({name, -i});
    }
    EXPECT_EQ(parseDetailedPlayers(detailedAnswer(detailed), kLocal), detailed);
    EXPECT_EQ(parsePlayers(shortList, kLocal), expectedShort);
}

TEST(ServerQueryAnswer, RulesAndPing) {
    // Each rule is a name and a value, both with one-byte lengths. An empty value is allowed.
    const std::string rules = answerHeader('r') + le(2, 2) + text8("mapname") +
                              text8("San Andreas") + text8("weburl") + text8("");
    EXPECT_EQ(parseRules(rules, kLocal),
              (std::vector<Rule>{{"mapname", "San Andreas"}, {"weburl", ""}}));
    // A ping answer is the request echoed back, so buildRequest serves as the answer. A different
    // value, or the answer cut to 14 bytes, is refused.
    const std::string ping = buildRequest(kLocal, Opcode::Ping, 77);
    EXPECT_TRUE(isPingAnswer(ping, kLocal, 77));
    EXPECT_FALSE(isPingAnswer(ping, kLocal, 78));
    EXPECT_FALSE(isPingAnswer(ping.substr(0, 14), kLocal, 77));
}

// Every well-formed answer above, fed to all parsers: each must be refused when cut short at
// any byte, when a byte follows it, when any header byte differs, and by the other parsers.
bool acceptsAsInformation(std::string_view a) { return parseInformation(a, kLocal).has_value(); }
bool acceptsAsDetailed(std::string_view a) { return parseDetailedPlayers(a, kLocal).has_value(); }
bool acceptsAsPlayers(std::string_view a) { return parsePlayers(a, kLocal).has_value(); }
bool acceptsAsRules(std::string_view a) { return parseRules(a, kLocal).has_value(); }

TEST(ServerQueryMalformed, CutExtendedOrMisaddressedAnswersRefused) {
    const std::pair<std::string, bool (*)(std::string_view)> answers[] = {
        {kInformationAnswer, acceptsAsInformation},
        {kDetailedAnswer, acceptsAsDetailed},
        {answerHeader('c') + le(1, 2) + text8("\xC2\xE0\xF1\xFF") + le(5, 4), acceptsAsPlayers},
        {answerHeader('r') + le(1, 2) + text8("lagcomp") + text8("On"), acceptsAsRules},
        {answerHeader('d') + "\x00\x00"s, acceptsAsDetailed},
    };
    bool (*const all[])(std::string_view) = {acceptsAsInformation, acceptsAsDetailed,
                                             acceptsAsPlayers, acceptsAsRules};
    // Each answer must be refused when cut at every length from 0 to one byte short, when a byte
    // is appended (so the length must be exact), when any header byte changes, and by every other
    // parser.
    for (const auto& [answer, accepts] : answers) {
        // Labels failures with the opcode, the header's last byte.
        SCOPED_TRACE(answer.substr(kHeaderSize - 1, 1));
        ASSERT_TRUE(accepts(answer));
        for (std::size_t length = 0; length < answer.size(); ++length)
            EXPECT_FALSE(accepts(answer.substr(0, length))) << "cut at " << length;
        EXPECT_FALSE(accepts(answer + '\0'));
        for (std::size_t at = 0; at < kHeaderSize; ++at) {
            std::string changed = answer;
            // Flipping the low bit always gives a different byte. Every position checks that each
            // header byte is verified.
            changed[at] = static_cast<char>(changed[at] ^ 0x01);
            EXPECT_FALSE(accepts(changed)) << "header byte " << at;
        }
        for (auto other : all) {
            if (other == accepts) continue;
            EXPECT_FALSE(other(answer));
        }
        // The same answer for another server (a port away) is not this server's.
        EXPECT_FALSE(parseInformation(answer, {{127, 0, 0, 1}, 7778}) ||
                     parseDetailedPlayers(answer, {{127, 0, 0, 1}, 7778}) ||
                     parsePlayers(answer, {{127, 0, 0, 2}, 7777}) ||
                     parseRules(answer, {{127, 0, 0, 2}, 7777}));
    }
}

TEST(ServerQueryMalformed, CountsAndLengthsBeyondThePacket) {
    struct Case {
        const char* label;
        std::string answer;
        bool (*accepts)(std::string_view);
    };
    // One player record: id 1, the 3-byte name Bob, then zero score and zero ping.
    const std::string player =
        "\x01\x03"
        "Bob"s +
        le(0, 4) + le(0, 4);
    // A count or length that claims more bytes than the packet holds must be refused, as must a
    // host name over 1024 bytes and a password flag other than 0 or 1.
    const Case cases[] = {
        {"detailed count one more than sent", answerHeader('d') + le(2, 2) + player,
         acceptsAsDetailed},
        {"detailed count 65535", answerHeader('d') + le(65535, 2) + player, acceptsAsDetailed},
        {"detailed name past the end",
         answerHeader('d') + le(1, 2) +
             "\x01\xFF"
             "Bob"s +
             le(0, 8),
         acceptsAsDetailed},
        {"short list name past the end",
         answerHeader('c') + le(1, 2) +
             "\x09"
             "Bob"s +
             le(0, 4),
         acceptsAsPlayers},
        {"rule value past the end",
         answerHeader('r') + le(1, 2) + text8("a") +
             "\x05"
             "b"s,
         acceptsAsRules},
        {"host name length past the end",
         answerHeader('i') + "\x00"s + le(1, 2) + le(2, 2) + le(0x7FFFFFFF, 4) + "x" + text32("") +
             text32(""),
         acceptsAsInformation},
        {"language length past the end",
         answerHeader('i') + "\x00"s + le(1, 2) + le(2, 2) + text32("h") + text32("m") + le(5, 4) +
             "ru",
         acceptsAsInformation},
        {"host name longer than any server's",
         answerHeader('i') + "\x00"s + le(1, 2) + le(2, 2) + text32(std::string(1025, 'h')) +
             text32("") + text32(""),
         acceptsAsInformation},
        {"password flag neither 0 nor 1",
         answerHeader('i') + "\x02"s + le(1, 2) + le(2, 2) + text32("") + text32("") + text32(""),
         acceptsAsInformation},
        {"no count at all", answerHeader('d') + "\x00"s, acceptsAsDetailed},
    };
    // Each case must be refused. The label names the case that wrongly passed.
    for (const Case& c : cases) EXPECT_FALSE(c.accepts(c.answer)) << c.label;
}

TEST(ServerQueryMalformed, OversizedAnswerRefusedEvenWhenWellFormed) {
    // 45 rules of 202 bytes each give 9090 bytes after the header and count, more than
    // kMaxAnswerSize. The answer is refused even though it is well formed.
    std::string rules = answerHeader('r') + le(45, 2);
    for (int i = 0; i < 45; ++i)
        rules += text8(std::string(100, 'n')) + text8(std::string(100, 'v'));
    ASSERT_GT(rules.size(), kMaxAnswerSize);
    EXPECT_FALSE(parseRules(rules, kLocal));
    // Keeping only the first rule, its 202 bytes under a count of 1, parses, so the size alone
    // caused the refusal.
    EXPECT_TRUE(parseRules(
        rules.substr(0, kHeaderSize) + le(1, 2) + rules.substr(kHeaderSize + 2, 202), kLocal));
}

TEST(ServerQueryAddress, Ipv4Text) {
    const std::pair<const char*, std::optional<std::array<std::uint8_t, 4>>> cases[] = {
        {"127.0.0.1", std::array<std::uint8_t, 4>{127, 0, 0, 1}},
        {"255.255.255.255", std::array<std::uint8_t, 4>{255, 255, 255, 255}},
        {"010.0.0.7", std::array<std::uint8_t, 4>{10, 0, 0, 7}},
        {"256.0.0.1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..3.4", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {"1.2.3.0004", std::nullopt},
        {"localhost", std::nullopt},
        {"", std::nullopt},
    };
    // Accepted text has exactly four decimal parts from 0 to 255. A leading zero still reads as
    // decimal (010 is 10), but four digits are refused, as are surrounding spaces, empty parts and
    // names.
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseIpv4(text), expected) << text;
}

// A UDP socket on a free loopback port that answers each datagram through `respond`.
class LoopbackPeer {
public:
    // Binding to port 0 lets the kernel pick a free port, read back with getsockname. The 50 ms
    // receive timeout wakes the serve loop often enough to notice stop_, so the destructor's join
    // returns.
    explicit LoopbackPeer(std::function<std::vector<std::string>(const std::string&)> respond)
        : respond_(std::move(respond)) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        timeval wake{0, 50'000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackPeer() {
        // The flag is set and the thread joined before the socket closes, so serve never uses a
        // closed descriptor.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    Endpoint endpoint() const { return {{127, 0, 0, 1}, port_}; }
    int requests() const { return requests_; }

private:
    void serve() {
        std::string buffer(2048, '\0');
        while (!stop_) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            // Each datagram is counted, and every reply from respond_ goes back to the sender's
            // address.
            const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &size);
            // A negative result includes the receive timeout, after which the loop checks stop_
            // again.
            if (n < 0) continue;
            ++requests_;
            for (const std::string& reply :
                 respond_(buffer.substr(0, static_cast<std::size_t>(n)))) {
                ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                         size);
            }
        }
    }

    std::function<std::vector<std::string>(const std::string&)> respond_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    // Atomic because the test thread reads it while serve increments it.
    std::atomic<int> requests_{0};
    std::thread thread_;
};

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kTimeout{400};

TEST(ServerQueryExchange, SkipsStrayDatagramsAndReturnsTheAnswer) {
    // One request gets four datagrams: junk, the same answer with opcode 'c', one byte over
    // kMaxAnswerSize, and only then the valid answer.
    LoopbackPeer peer([](const std::string& request) {
        std::string answer = request.substr(0, kHeaderSize) + le(1, 2) +
                             "\x07\x04"
                             "Petr"s +
                             le(3, 4) + le(9, 4);
        std::string otherOpcode = answer;
        otherOpcode[kHeaderSize - 1] = 'c';
        return std::vector<std::string>{"junk", otherOpcode, std::string(kMaxAnswerSize + 1, 'S'),
                                        answer};
    });
    const Endpoint server = peer.endpoint();
    // exchange must skip the first three datagrams and return the fourth.
    const auto answer = exchange(server, buildRequest(server, Opcode::DetailedPlayers), kTimeout);
    ASSERT_TRUE(answer);
    EXPECT_EQ(parseDetailedPlayers(*answer, server),
              (std::vector<DetailedPlayer>{{7, "Petr", 3, 9}}));
    // Exactly one request shows that exchange waited rather than sending the request again.
    EXPECT_EQ(peer.requests(), 1);
}

TEST(ServerQueryExchange, SilentServerGivesNoAnswerWithinTheTimeout) {
    LoopbackPeer peer([](const std::string&) { return std::vector<std::string>{}; });
    const auto started = Clock::now();
    EXPECT_FALSE(
        exchange(peer.endpoint(), buildRequest(peer.endpoint(), Opcode::Information), kTimeout));
    const auto took = Clock::now() - started;
    // Against a silent peer, exchange must wait for nearly the whole 400 ms and return within 300
    // ms after it.
    EXPECT_GE(took, kTimeout - std::chrono::milliseconds(5));
    EXPECT_LT(took, kTimeout + std::chrono::milliseconds(300));
}

TEST(ServerQueryExchange, ClosedPortGivesNoAnswerAtOnce) {
    std::uint16_t port;
    {
        // Destroying the peer closes its socket, so the port it reported now has nothing
        // listening.
        LoopbackPeer gone([](const std::string&) { return std::vector<std::string>{}; });
        port = gone.endpoint().port;
    }
    const Endpoint server{{127, 0, 0, 1}, port};
    const auto started = Clock::now();
    EXPECT_FALSE(exchange(server, buildRequest(server, Opcode::Information),
                          std::chrono::milliseconds(2000)));
    // With no listener on the port, exchange must give up in under 1000 ms rather than wait out
    // its 2000 ms timeout.
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(1000));
}

}  // namespace
