#pragma once
// Names of the files the mode manager keeps in its program folder.

#include <filesystem>

#include "services.h"

namespace corvanel {

inline std::filesystem::path programFile(const Services& services, const char* name) {
    return services.programFolder / name;
}

inline constexpr const char* kServerProgram = "samp-server.exe";
// The server's Linux build, run where the folder has no samp-server.exe.
inline constexpr const char* kLinuxServerProgram = "samp03svr";
inline constexpr const char* kServerConfig = "server.cfg";
inline constexpr const char* kModeList = "mode.txt";
inline constexpr const char* kDescriptions = "description.ini";
inline constexpr const char* kGameModesFolder = "gamemodes";

}  // namespace corvanel
