#pragma once
// The built Windows stand-in game server, put in a test's program folder to be run through
// Wine, with one mode whose name is Cyrillic.

#include <filesystem>
#include <fstream>
#include <string>

#ifndef WINDOWS_STANDIN_SERVER_PATH
#error "WINDOWS_STANDIN_SERVER_PATH must name the built Windows stand-in server"
#endif

namespace testsupport {

// "Дрифт" in windows-1251, as server.cfg and the server's log hold it.
inline const std::string kDriftAnsi = "\xc4\xf0\xe8\xf4\xf2";

// Copies the stand-in to `folder` as samp-server.exe and gives it gamemodes/Дрифт.amx.
inline void installWindowsStandinServer(const std::filesystem::path& folder) {
    std::filesystem::copy_file(WINDOWS_STANDIN_SERVER_PATH, folder / "samp-server.exe");
    std::filesystem::create_directory(folder / "gamemodes");
    std::ofstream(folder / "gamemodes" / "Дрифт.amx") << "AMX";
}

}  // namespace testsupport
