#pragma once
// Installing a new mode in two steps: choose an .amx file (its path in Label11, its file
// name part in File2, the mode name in Label12), then copy it into gamemodes and register it
// in mode.txt and description.ini.

#include <QString>

#include <filesystem>

#include "corvanel/common/main_form.h"

namespace corvanel {

struct Services;

// Command6 and the menu's open_amx. A cancelled dialog changes nothing; a file whose name
// cannot become a mode name is refused with a warning that says why.
void chooseModeFile(const MainForm& form, Services& services);

// Every change of Label11: the install commands are enabled exactly while a file is chosen.
void updateInstallCommands(const MainForm& form);

// How far an install of the files got.
enum class InstallStep {
    Lock,         // the program folder's write lock stayed busy: nothing done
    Copy,         // the copy into gamemodes failed: nothing done
    ModeList,     // the file is copied, the record could not be read or appended
    Description,  // copied and listed, the placeholder description could not be written
    Done,
};

struct InstallOutcome {
    InstallStep reached = InstallStep::Done;
    int error = 0;               // errno of the failed step
    bool alreadyListed = false;  // the name was in mode.txt: no second record
};

// The file work of an install, under the program folder's write lock: the .amx replaced
// atomically in gamemodes, the record appended unless the name is listed already, and the
// placeholder description written only where the mode has none.
InstallOutcome installModeFiles(Services& services, const std::filesystem::path& source,
                                const QString& fileName, const QString& modeName);

// Command7 and the menu's mode_install. A failing step ends the command with a message that
// says which step failed and what was left done. The list in the window is not reloaded.
void installMode(const MainForm& form, Services& services);

}  // namespace corvanel
