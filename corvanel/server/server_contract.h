#pragma once
// What the mode manager assumes of the game server: its program in the program folder
// (`samp-server.exe`, or the server's Linux build `samp03svr` when the folder has no
// `samp-server.exe`), tested for presence, asked to close and started.

#include <QString>

#include <filesystem>

#include "platform/process.h"

namespace corvanel {

struct Services;

// The server program of the program folder.
std::filesystem::path serverProgram(const Services& services);

// The presence test: a directory lookup of the server program in the program folder.
bool serverProgramPresent(const Services& services);

// Starts the server program detached and minimised without focus, in the program folder:
// the server reads `server.cfg` and `gamemodes` from its working folder.
platform::StartedProgram startServer(Services& services);

// Why the server cannot be started, as the end of a warning's sentence; empty when nothing
// is known to stand in the way.
QString startProblemReason(platform::StartProblem problem);

// Why a start failed, from the errno of the failed step.
QString startErrorReason(int error);

}  // namespace corvanel
