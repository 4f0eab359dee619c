#pragma once
// What the state window takes back out of server.cfg: the mode that `gamemode0` names and the
// port the server listens on.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvanel {

struct ServerConfigValues {
    // The mode name of `gamemode0` without its repeat count (windows-1251 bytes); nothing when
    // the file or the line is missing.
    std::optional<std::string> gameMode;
    // The `port` line's port, or the server's own default when it is missing or not a port.
    std::uint16_t port = 7777;
};

ServerConfigValues parseServerConfigValues(std::string_view bytes);
ServerConfigValues readServerConfigValues(const std::filesystem::path& configFile);

}  // namespace corvanel
