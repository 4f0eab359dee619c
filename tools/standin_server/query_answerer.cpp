/*
 * Answers UDP queries on the loopback address from a detached thread, building each reply from
 * server.cfg and players.txt, which are read again for every request. startQueryAnswerer reads the
 * config once to decide whether to answer and on which port. serve then binds, receives datagrams
 * and hands each one to answerTo, which checks the SAMP header and dispatches on the opcode byte.
 * Each reply repeats the request's first eleven bytes, then appends little-endian fields through
 * put and putText. No state is shared between the thread and the rest of the program.
 */
#include "tools/standin_server/query_answerer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace standin {

namespace {

constexpr const char* kConfigFile = "server.cfg";
constexpr const char* kPlayersFile = "players.txt";
// Every answer starts by repeating these eleven request bytes; the last of them, index 10, is the
// opcode.
constexpr std::size_t kHeaderSize = 11;
constexpr std::size_t kMaxListed = 100;
constexpr std::size_t kMaxNameSize = 24;

struct Player {
    std::uint8_t id = 0;
    std::string name;
    std::int32_t score = 0;
    std::uint32_t ping = 0;
};

std::string withoutCr(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// server.cfg as "directive value" pairs; the first line of a directive counts.
std::map<std::string, std::string> readConfig() {
    std::map<std::string, std::string> config;
    std::ifstream file(kConfigFile, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        line = withoutCr(line);
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        // A line with no space, such as a bare "query", becomes a key with an empty value; an
        // empty line gives the key "".
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        config.emplace(key, value);
    }
    return config;
}

std::string configValue(const std::map<std::string, std::string>& config, const char* key) {
    const auto found = config.find(key);
    return found == config.end() ? std::string() : found->second;
}

// A whole number, blanks around it allowed, as the server reads its numbers.
template <typename Number>
bool readNumber(const std::string& text, Number& value) {
    // Trims blanks and tabs on both sides, then requires from_chars to consume everything left. So
    // " 12 " gives 12, while "12x", "", or 300 read into a uint8_t fail and leave value as it was.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const char* end = text.data() + text.find_last_not_of(" \t") + 1;
    const auto [stop, error] = std::from_chars(text.data() + first, end, value);
    return error == std::errc() && stop == end;
}

std::vector<Player> readPlayers() {
    std::vector<Player> players;
    std::ifstream file(kPlayersFile, std::ios::binary);
    std::string line;
    // The size check follows getline, so reading stops once 100 players are held.
    while (std::getline(file, line) && players.size() < kMaxListed) {
        line = withoutCr(line);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        // score and ping default to "0" so that a line with only an id and a name parses; ping is
        // read only after a score was read.
        std::string id, name, score = "0", ping = "0", extra;
        fields >> id >> name;
        if (fields >> score) fields >> ping;
        Player player;
        // Skips a line when the name is missing or longer than 24 bytes, a fifth field remains, or
        // any number fails; "300 bob" fails because 300 does not fit the uint8_t id.
        if (name.empty() || name.size() > kMaxNameSize || (fields >> extra) ||
            !readNumber(id, player.id) || !readNumber(score, player.score) ||
            !readNumber(ping, player.ping)) {
            continue;
        }
        player.name = name;
        players.push_back(player);
    }
    return players;
}

// Appends the low `bytes` bytes of value, least significant first: put(out, 0x1234, 2) appends
// 0x34 then 0x12.
void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Writes a little-endian length of lengthBytes bytes followed by the raw text; put keeps only the
// low bytes of the length, which is why rule values are cut to 255 bytes.
void putText(std::string& out, const std::string& text, int lengthBytes) {
    put(out, text.size(), lengthBytes);
    out += text;
}

// The answer to one request, empty when it gets none.
std::string answerTo(const std::string& request) {
    // An empty result tells serve to send nothing, so short or foreign datagrams go unanswered.
    if (request.size() < kHeaderSize || request.compare(0, 4, "SAMP") != 0) return {};
    const auto config = readConfig();
    const char opcode = request[kHeaderSize - 1];
    std::string out = request.substr(0, kHeaderSize);
    switch (opcode) {
        case 'i': {
            const auto players = readPlayers();
            std::uint16_t maxPlayers = 50;
            // When maxplayers is missing or not a number from 0 to 65535, readNumber leaves the 50
            // in place.
            readNumber(configValue(config, "maxplayers"), maxPlayers);
            const std::string mode = configValue(config, "gamemode0");
            // One byte: 1 when the password line has text, 0 otherwise.
            put(out, configValue(config, "password").empty() ? 0 : 1, 1);
            put(out, players.size(), 2);
            put(out, maxPlayers, 2);
            putText(out, configValue(config, "hostname"), 4);
            // Only the first word of gamemode0 is sent: "dm 1" goes out as "dm".
            putText(out, mode.substr(0, mode.find(' ')), 4);
            putText(out, configValue(config, "language"), 4);
            return out;
        }
        case 'r': {
            const std::pair<std::string, std::string> rules[] = {
                {"lagcomp", "On"},
                {"mapname", "San Andreas"},
                {"version", "0.3.7"},
                {"weburl", configValue(config, "weburl")},
            };
            // A two-byte rule count, then each name and value with a one-byte length.
            put(out, std::size(rules), 2);
            for (const auto& [name, value] : rules) {
                putText(out, name, 1);
                putText(out, value.substr(0, 255), 1);
            }
            return out;
        }
        case 'c':
        case 'd': {
            const auto players = readPlayers();
            put(out, players.size(), 2);
            for (const Player& player : players) {
                // 'd' wraps the name and score that 'c' sends with an id before them and a ping
                // after.
                if (opcode == 'd') put(out, player.id, 1);
                putText(out, player.name, 1);
                // The signed score goes out as its 32-bit two's-complement bytes, so -1 becomes FF
                // FF FF FF.
                put(out, static_cast<std::uint32_t>(player.score), 4);
                if (opcode == 'd') put(out, player.ping, 4);
            }
            return out;
        }
        case 'p':
            // A ping is answered only when exactly four bytes follow the header, by sending the
            // whole request back.
            return request.size() == kHeaderSize + 4 ? request : std::string();
        default:
            return {};
    }
}

int bindLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The previous server may still be closing: wait for its port a bounded while.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Tries up to 50 times, 100 ms apart, which is about five seconds; any error other than
        // EADDRINUSE stops at once.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
        if (errno != EADDRINUSE) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "samp-server: query port 127.0.0.1:%u: %s\n", unsigned{port},
                 std::strerror(errno));
    ::close(fd);
    return -1;
}

void serve(std::uint16_t port) {
    const int fd = bindLoopback(port);
    if (fd < 0) return;
    // A datagram longer than 2048 bytes is cut to the buffer's size.
    std::string buffer(2048, '\0');
    for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t received = ::recvfrom(fd, buffer.data(), buffer.size(), 0,
                                            reinterpret_cast<sockaddr*>(&from), &size);
        if (received < 0) {
            // An interrupted receive is retried; any other receive error ends the thread for good.
            if (errno == EINTR) continue;
            return;
        }
        const std::string answer = answerTo(buffer.substr(0, static_cast<std::size_t>(received)));
        // Requests with no answer are dropped; a reply goes back to the sender's address.
        if (answer.empty()) continue;
        ::sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&from),
                 size);
    }
}

}  // namespace

void startQueryAnswerer() {
    const auto config = readConfig();
    // Only a query line of exactly "0" turns answering off; any other value, or no line at all,
    // answers.
    if (configValue(config, "query") == "0") return;
    std::uint16_t port = 7777;
    const std::string portText = configValue(config, "port");
    // A port line that is not a number from 1 to 65535 stops the answerer instead of falling back
    // to 7777; only a missing line keeps 7777.
    if (config.count("port") != 0 && (!readNumber(portText, port) || port == 0)) {
        std::fprintf(stderr, "samp-server: bad port in server.cfg: %s\n", portText.c_str());
        return;
    }
    // The thread is detached and never joined, so it lasts until the process exits.
    std::thread(serve, port).detach();
}

}  // namespace standin
