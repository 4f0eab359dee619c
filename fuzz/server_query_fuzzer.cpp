// Fuzzes the query answer parsers with any datagram: never a crash, never an allocation the
// datagram cannot pay for, and every accepted answer written back out gives the same bytes
// (nothing skipped, nothing invented).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/server_query.h"

namespace {

using namespace platform::query;

// Every parse and every rebuilt header uses this one endpoint, so an answer that passes must begin
// with exactly the header that buildRequest makes for it.
const Endpoint kServer{{127, 0, 0, 1}, 7777};

// Appends the low `bytes` bytes of `value`, least significant first, and drops the higher bytes;
// 0x0102 with 2 gives 0x02 then 0x01.
void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Only the header part of a request for `opcode` is kept; each rebuilt answer starts from it.
std::string header(Opcode opcode) { return buildRequest(kServer, opcode).substr(0, kHeaderSize); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);

    // Rebuilds the answer from the parsed fields: a one-byte password flag, two two-byte counts,
    // then three texts, each after a four-byte length. A byte the parser skipped or invented makes
    // the rebuilt text differ, and the run aborts.
    if (const auto information = parseInformation(answer, kServer)) {
        std::string out = header(Opcode::Information);
        put(out, information->passworded ? 1 : 0, 1);
        put(out, information->players, 2);
        put(out, information->maxPlayers, 2);
        for (const std::string* text :
             {&information->hostName, &information->gameMode, &information->language}) {
            put(out, text->size(), 4);
            out += *text;
        }
        if (out != answer) std::abort();
    }
    // Rules: a two-byte count, then each name and value after a one-byte length.
    if (const auto rules = parseRules(answer, kServer)) {
        std::string out = header(Opcode::Rules);
        put(out, rules->size(), 2);
        for (const Rule& rule : *rules) {
            put(out, rule.name.size(), 1);
            out += rule.name;
            put(out, rule.value.size(), 1);
            out += rule.value;
        }
        if (out != answer) std::abort();
    }
    if (const auto players = parsePlayers(answer, kServer)) {
        std::string out = header(Opcode::Players);
        put(out, players->size(), 2);
        for (const Player& player : *players) {
            put(out, player.name.size(), 1);
            out += player.name;
            // The cast writes a negative score as its two's-complement bytes, as a four-byte field
            // holds it.
            put(out, static_cast<std::uint32_t>(player.score), 4);
        }
        if (out != answer) std::abort();
    }
    if (const auto players = parseDetailedPlayers(answer, kServer)) {
        // However many entries the datagram's bytes could describe, an accepted list never holds
        // more than kMaxPlayers.
        if (players->size() > kMaxPlayers) std::abort();
        std::string out = header(Opcode::DetailedPlayers);
        put(out, players->size(), 2);
        for (const DetailedPlayer& player : *players) {
            put(out, player.id, 1);
            put(out, player.name.size(), 1);
            out += player.name;
            put(out, static_cast<std::uint32_t>(player.score), 4);
            put(out, player.ping, 4);
        }
        if (out != answer) std::abort();
    }
    (void)isPingAnswer(answer, kServer, 0x01020304);
    return 0;
}
