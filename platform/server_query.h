#pragma once
// The game server's public UDP query protocol: who is online, under which host name and mode.
//
// A request is "SAMP", the server's four IPv4 address bytes, its port (two bytes, little
// endian) and a one-letter opcode; a ping request adds four bytes that the answer echoes. The
// answer repeats the request's first eleven bytes and carries its data after them. Numbers
// are little endian. Texts stay the bytes the server sent (windows-1251): the caller decodes
// them at its edge like every other text of the programs.
//
// Answers come from the network and are never trusted: every parser checks the header echo,
// every count and length against the bytes actually received, refuses bytes left over, and
// refuses answers larger than any real server sends.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::query {

enum class Opcode : char {
    Information = 'i',
    Rules = 'r',
    Players = 'c',
    DetailedPlayers = 'd',
    Ping = 'p',
};

// Where the server listens; the address is IPv4, the protocol has no other kind.
struct Endpoint {
    std::array<std::uint8_t, 4> address{127, 0, 0, 1};
    std::uint16_t port = 7777;

    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

inline constexpr std::uint16_t kDefaultPort = 7777;
// Header of requests and answers: "SAMP", address, port, opcode.
inline constexpr std::size_t kHeaderSize = 11;
// Nothing a server sends comes near this; a larger datagram is refused whole.
inline constexpr std::size_t kMaxAnswerSize = 8192;
// Longest text field accepted in an information answer (host name, mode, language).
inline constexpr std::size_t kMaxTextSize = 1024;
// The server's own player limit: no list and no count is larger.
inline constexpr std::size_t kMaxPlayers = 1000;

struct ServerInformation {
    bool passworded = false;
    std::uint16_t players = 0;
    std::uint16_t maxPlayers = 0;
    std::string hostName;
    std::string gameMode;
    std::string language;

    friend bool operator==(const ServerInformation&, const ServerInformation&) = default;
};

struct Rule {
    std::string name;
    std::string value;

    friend bool operator==(const Rule&, const Rule&) = default;
};

// One entry of the short player list ('c').
struct Player {
    std::string name;
    std::int32_t score = 0;

    friend bool operator==(const Player&, const Player&) = default;
};

// One entry of the detailed player list ('d'). The protocol carries the id in one byte, so it
// is exact only on servers of at most 256 slots.
struct DetailedPlayer {
    std::uint8_t id = 0;
    std::string name;
    std::int32_t score = 0;
    std::uint32_t ping = 0;

    friend bool operator==(const DetailedPlayer&, const DetailedPlayer&) = default;
};

// The request datagram. `pingToken` is used by the ping request only.
std::string buildRequest(const Endpoint& server, Opcode opcode, std::uint32_t pingToken = 0);

// Each parser takes the whole answer datagram and the request it answers. Nothing when the
// answer is malformed, truncated, oversized or answers another request.
std::optional<ServerInformation> parseInformation(std::string_view answer, const Endpoint& server);
std::optional<std::vector<Rule>> parseRules(std::string_view answer, const Endpoint& server);
std::optional<std::vector<Player>> parsePlayers(std::string_view answer, const Endpoint& server);
std::optional<std::vector<DetailedPlayer>> parseDetailedPlayers(std::string_view answer,
                                                                const Endpoint& server);
bool isPingAnswer(std::string_view answer, const Endpoint& server, std::uint32_t pingToken);

// "a.b.c.d" to an address; nothing for anything else (no names, no IPv6).
std::optional<std::array<std::uint8_t, 4>> parseIpv4(std::string_view text);

// Sends `request` to the server over UDP and waits at most `timeout` for a datagram from that
// address and port whose first bytes echo the request's header. Returns that datagram (not
// yet parsed), or nothing when no such answer came in time, the server's port is closed or
// the socket failed. Never blocks beyond `timeout`; reads a bounded number of datagrams.
std::optional<std::string> exchange(const Endpoint& server, std::string_view request,
                                    std::chrono::milliseconds timeout);

}  // namespace platform::query
