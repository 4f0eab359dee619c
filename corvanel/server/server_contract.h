#pragma once
// What the mode manager assumes of the game server: its program `samp-server.exe` in the
// program folder, tested for presence, asked to close and started.

namespace corvanel {

struct Services;

// The presence test: a directory lookup of the server program in the program folder.
bool serverProgramPresent(const Services& services);

}  // namespace corvanel
