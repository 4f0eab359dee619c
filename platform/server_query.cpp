/*
 * Builds the game server's query datagrams, sends them over UDP and checks and decodes the
 * answers. buildRequest makes the header (plus a token for pings), exchange sends it and returns
 * the first datagram whose header echoes it, and a parser then runs body to recheck the echo and
 * size before reading fields. Reader moves one position forward through the bytes and fails any
 * read that would pass the end. List parsers bound the announced count with listCount before
 * allocating, and every parser refuses bytes left over. parseIpv4 turns dotted text into the
 * address bytes an Endpoint carries.
 */
#include "platform/server_query.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::query {

namespace {

// Reads the answer's fields in order; any read past the end fails the whole parse.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // Fails without moving when fewer than `count` bytes remain, so the position never passes the
    // end.
    bool skip(std::size_t count) {
        if (count > remaining()) return false;
        position_ += count;
        return true;
    }

    template <typename Unsigned>
    bool number(Unsigned& value) {
        // Checks the whole width before reading any byte, so a failed read leaves the position
        // unchanged. Byte i is shifted by 8*i (little endian): the bytes 0x61 0x1E read as a
        // uint16 give 0x1E61, 7777.
        if (sizeof(Unsigned) > remaining()) return false;
        value = 0;
        for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
            const auto byte = static_cast<unsigned char>(bytes_[position_ + i]);
            value = static_cast<Unsigned>(value | (static_cast<Unsigned>(byte) << (8 * i)));
        }
        position_ += sizeof(Unsigned);
        return true;
    }

    bool signedNumber(std::int32_t& value) {
        std::uint32_t raw = 0;
        if (!number(raw)) return false;
        // Two's complement reinterpretation: raw 0xFFFFFFFF gives -1.
        value = static_cast<std::int32_t>(raw);
        return true;
    }

    bool text(std::size_t length, std::string& value) {
        if (length > remaining()) return false;
        value.assign(bytes_.substr(position_, length));
        position_ += length;
        return true;
    }

    // A text preceded by its length in a number of the given width.
    template <typename Length>
    bool prefixedText(std::string& value, std::size_t maxLength) {
        // The length is read and bounded before any text is taken. A failed check still leaves the
        // length's bytes consumed, but the caller then abandons the whole parse.
        Length length = 0;
        if (!number(length) || length > maxLength) return false;
        return text(length, value);
    }

    // Cannot underflow: position_ only advances after a check against this value.
    std::size_t remaining() const { return bytes_.size() - position_; }
    bool atEnd() const { return remaining() == 0; }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

std::string header(const Endpoint& server, Opcode opcode) {
    // 4 + 4 + 2 + 1 bytes, matching kHeaderSize of 11. Port 7777 (0x1E61) is written as 0x61 then
    // 0x1E.
    std::string bytes = "SAMP";
    for (std::uint8_t part : server.address) bytes += static_cast<char>(part);
    bytes += static_cast<char>(server.port & 0xFF);
    bytes += static_cast<char>(server.port >> 8);
    bytes += static_cast<char>(opcode);
    return bytes;
}

// A reader positioned after the header, or nothing when the answer is too large or does not
// echo the request's header.
std::optional<Reader> body(std::string_view answer, const Endpoint& server, Opcode opcode) {
    if (answer.size() > kMaxAnswerSize) return std::nullopt;
    // An answer shorter than 11 bytes yields a shorter substring that cannot equal the 11-byte
    // header, so it is refused here.
    if (answer.substr(0, kHeaderSize) != header(server, opcode)) return std::nullopt;
    Reader reader(answer);
    // Cannot fail: the comparison above proved at least kHeaderSize bytes exist.
    reader.skip(kHeaderSize);
    return reader;
}

// Lists announce their length first; a count beyond what the server can hold, or one that
// the remaining bytes cannot carry at `minEntrySize` bytes each, is refused before anything
// is allocated for it.
bool listCount(Reader& reader, std::size_t minEntrySize, std::uint16_t& count) {
    if (!reader.number(count)) return false;
    // E.g. rules need at least 2 bytes each, so with 100 bytes left at most 50 are accepted. A
    // forged count of 65535 never reaches the vector allocation.
    return count <= kMaxPlayers && count <= reader.remaining() / minEntrySize;
}

}  // namespace

std::string buildRequest(const Endpoint& server, Opcode opcode, std::uint32_t pingToken) {
    std::string bytes = header(server, opcode);
    // Only the ping request carries the token, least significant byte first.
    if (opcode == Opcode::Ping) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((pingToken >> (8 * i)) & 0xFF);
    }
    return bytes;
}

std::optional<ServerInformation> parseInformation(std::string_view answer, const Endpoint& server) {
    auto reader = body(answer, server, Opcode::Information);
    if (!reader) return std::nullopt;
    ServerInformation information;
    std::uint8_t passworded = 0;
    // Any byte other than 0 or 1 marks the answer malformed.
    if (!reader->number(passworded) || passworded > 1) return std::nullopt;
    information.passworded = passworded == 1;
    if (!reader->number(information.players) || !reader->number(information.maxPlayers) ||
        !reader->prefixedText<std::uint32_t>(information.hostName, kMaxTextSize) ||
        !reader->prefixedText<std::uint32_t>(information.gameMode, kMaxTextSize) ||
        !reader->prefixedText<std::uint32_t>(information.language, kMaxTextSize) ||
        !reader->atEnd()) {
        return std::nullopt;
    }
    return information;
}

std::optional<std::vector<Rule>> parseRules(std::string_view answer, const Endpoint& server) {
    auto reader = body(answer, server, Opcode::Rules);
    if (!reader) return std::nullopt;
    std::uint16_t count = 0;
    // The smallest rule is two empty texts: one length byte each.
    if (!listCount(*reader, 2, count)) return std::nullopt;
    std::vector<Rule> rules(count);
    for (Rule& rule : rules) {
        if (!reader->prefixedText<std::uint8_t>(rule.name, 255) ||
            !reader->prefixedText<std::uint8_t>(rule.value, 255)) {
            return std::nullopt;
        }
    }
    if (!reader->atEnd()) return std::nullopt;
    return rules;
}

std::optional<std::vector<Player>> parsePlayers(std::string_view answer, const Endpoint& server) {
    auto reader = body(answer, server, Opcode::Players);
    if (!reader) return std::nullopt;
    std::uint16_t count = 0;
    // The smallest player is one length byte for an empty name plus a 4-byte score.
    if (!listCount(*reader, 1 + 4, count)) return std::nullopt;
    std::vector<Player> players(count);
    for (Player& player : players) {
        if (!reader->prefixedText<std::uint8_t>(player.name, 255) ||
            !reader->signedNumber(player.score)) {
            return std::nullopt;
        }
    }
    if (!reader->atEnd()) return std::nullopt;
    return players;
}

std::optional<std::vector<DetailedPlayer>> parseDetailedPlayers(std::string_view answer,
                                                                const Endpoint& server) {
    auto reader = body(answer, server, Opcode::DetailedPlayers);
    if (!reader) return std::nullopt;
    std::uint16_t count = 0;
    // The smallest entry is an id byte, a name length byte, a 4-byte score and a 4-byte ping.
    if (!listCount(*reader, 1 + 1 + 4 + 4, count)) return std::nullopt;
    std::vector<DetailedPlayer> players(count);
    for (DetailedPlayer& player : players) {
        if (!reader->number(player.id) || !reader->prefixedText<std::uint8_t>(player.name, 255) ||
            !reader->signedNumber(player.score) || !reader->number(player.ping)) {
            return std::nullopt;
        }
    }
    if (!reader->atEnd()) return std::nullopt;
    return players;
}

bool isPingAnswer(std::string_view answer, const Endpoint& server, std::uint32_t pingToken) {
    // The ping answer echoes the whole request, so it must equal the rebuilt request byte for
    // byte, token included.
    return answer == buildRequest(server, Opcode::Ping, pingToken);
}

std::optional<std::array<std::uint8_t, 4>> parseIpv4(std::string_view text) {
    std::array<std::uint8_t, 4> address{};
    std::size_t position = 0;
    for (std::size_t part = 0; part < address.size(); ++part) {
        if (part > 0) {
            if (position >= text.size() || text[position] != '.') return std::nullopt;
            ++position;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        // Digits are capped at three, so value stays at most 999. "1234" stops after three digits
        // and then fails for lack of a dot. Leading zeros pass: "010" reads as 10.
        while (position < text.size() && text[position] >= '0' && text[position] <= '9' &&
               digits < 3) {
            value = value * 10 + static_cast<unsigned>(text[position] - '0');
            ++position;
            ++digits;
        }
        if (digits == 0 || value > 255) return std::nullopt;
        address[part] = static_cast<std::uint8_t>(value);
    }
    if (position != text.size()) return std::nullopt;
    return address;
}

std::optional<std::string> exchange(const Endpoint& server, std::string_view request,
                                    std::chrono::milliseconds timeout) {
    // A request shorter than a header could not be matched against an answer's echo below.
    if (request.size() < kHeaderSize) return std::nullopt;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        // Closes the socket on every return path.
        ~Closer() { ::close(fd); }
    } closer{fd};

    // A connected socket takes datagrams from the server's address and port only, and learns
    // at once (ECONNREFUSED) when nothing listens there.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port);
    // The bytes go into s_addr in order, which already is network byte order.
    std::copy(server.address.begin(), server.address.end(),
              reinterpret_cast<std::uint8_t*>(&address.sin_addr.s_addr));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return std::nullopt;
    }
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        return std::nullopt;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // One byte beyond the limit. With MSG_TRUNC, recv reports a datagram's real length even when
    // it does not fit, so a 9000-byte datagram shows up as 9000 and is skipped.
    std::string buffer(kMaxAnswerSize + 1, '\0');
    // Each pass either reads a datagram or ends; a flood of foreign datagrams cannot keep the
    // caller past the deadline or this bound.
    for (int datagrams = 0; datagrams < 64; ++datagrams) {
        // Rounds up, so 0.4 ms left gives a 1 ms poll rather than a zero timeout. The deadline is
        // rechecked on every pass.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        // An interrupted poll still uses up one of the 64 passes.
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return std::nullopt;
        const ssize_t received = ::recv(fd, buffer.data(), buffer.size(), MSG_TRUNC);
        if (received < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return std::nullopt;  // ECONNREFUSED: no server on that port
        }
        const auto size = static_cast<std::size_t>(received);
        if (size > kMaxAnswerSize) continue;  // oversized: never looked at
        const std::string_view answer(buffer.data(), size);
        // Datagrams answering another request are dropped. The parsers check the header again
        // themselves.
        if (answer.substr(0, kHeaderSize) != request.substr(0, kHeaderSize)) continue;
        return std::string(answer);
    }
    return std::nullopt;
}

}  // namespace platform::query
