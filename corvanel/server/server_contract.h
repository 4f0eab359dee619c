#pragma once
// What the mode manager assumes of the game server: its program `samp-server.exe` in the
// program folder, tested for presence, asked to close and started.

namespace corvanel {

struct Services;

// The presence test: a directory lookup of the server program in the program folder.
bool serverProgramPresent(const Services& services);

// Asks the running server of the program folder to close, the way closing its console window
// would, and returns at once; nothing happens when none runs.
void requestServerClose(Services& services);

// Starts the server program detached and minimised without focus, in the program folder:
// the server reads `server.cfg` and `gamemodes` from its working folder. False when it could
// not be started.
bool startServer(Services& services);

}  // namespace corvanel
