/*
 * Pulls two values out of the text of server.cfg: the mode name of the first `gamemode0` line,
 * with a trailing repeat count dropped, and the port of the first `port` line.
 * parseServerConfigValues walks bytes already in memory one line at a time and matches keys
 * without regard to case. readServerConfigValues reads the file and hands its bytes over,
 * returning plain defaults when nothing could be read.
 */
#include "server_config_values.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"

namespace corvanel {
namespace {

constexpr std::uint16_t kDefaultPort = 7777;

bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

ServerConfigValues parseServerConfigValues(std::string_view bytes) {
    ServerConfigValues values;
    bool portSeen = false;
    while (!bytes.empty()) {
        const size_t end = bytes.find_first_of("\r\n");
        std::string_view line = bytes.substr(0, end);
        // A CRLF ending leaves an empty line after the CR. Having no space, that line is skipped
        // by the next check.
        bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);

        const size_t space = line.find(' ');
        // Only a space separates key from value, so a line such as "port<tab>7777" is skipped.
        if (space == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, space);
        const std::string_view value = trimmed(line.substr(space + 1));
        // The server takes the first line of a key, as the stand-in does.
        if (sameWord(key, "gamemode0") && !values.gameMode) {
            std::string_view name = value;
            // "gamemode0 <name> <times>": the last word is how often the mode runs in a row.
            const size_t lastSpace = name.rfind(' ');
            // Example: "gamemode0 grandlarc 1" gives "grandlarc". "gamemode0 1" has no inner
            // space, so "1" stays as the name.
            if (lastSpace != std::string_view::npos && allDigits(name.substr(lastSpace + 1))) {
                name = trimmed(name.substr(0, lastSpace));
            }
            // An empty value still counts: the mode becomes an empty string, and later gamemode0
            // lines are ignored.
            values.gameMode = std::string(name);
        } else if (sameWord(key, "port") && !portSeen) {
            portSeen = true;
            // At most five digits keeps stoi within int. "port 70000" passes here but fails the
            // range, so the default stays, and portSeen blocks any later port line.
            if (allDigits(value) && value.size() <= 5) {
                const int port = std::stoi(std::string(value));
                if (port >= 1 && port <= 65535) values.port = static_cast<std::uint16_t>(port);
            }
        }
    }
    if (!portSeen) values.port = kDefaultPort;
    return values;
}

ServerConfigValues readServerConfigValues(const std::filesystem::path& configFile) {
    const std::optional<std::string> bytes = platform::readFile(configFile);
    return bytes ? parseServerConfigValues(*bytes) : ServerConfigValues{};
}

}  // namespace corvanel
