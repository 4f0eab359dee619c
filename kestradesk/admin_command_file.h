#pragma once
// The admin command file: the only channel from the console to the running game mode. The
// game mode reads `admcmd.acf` from the console's working folder and acts on the player it
// names.

#include <QString>

namespace kestradesk {

// The actions the game mode understands; the value is the code written to the file.
enum class AdminAction {
    Kick = 1,
    Ban = 2,
    EjectFromVehicle = 3,
    Kill = 4,
    HealAndGiveArmour = 5,
    Disarm = 6,
    Mute = 7,
};

inline constexpr char kAdminCommandFileName[] = "admcmd.acf";

// Replaces `admcmd.acf` in the current working folder with two CR LF lines: the player id as
// typed (in the ANSI code page) and the action's code. The game mode sees either the previous
// command or this one, never a partly written file. False when the file cannot be written;
// the previous file then stays as it was.
bool writeAdminCommandFile(const QString& playerId, AdminAction action);

}  // namespace kestradesk
