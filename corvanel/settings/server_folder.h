#pragma once
// Which server folder the mode manager works in. A program copied or linked into a server
// folder works in its own folder. The installed program (its folder is a system folder such
// as /usr/bin) works in the folder given with --folder, or else in the server folder the
// operator chose once with a folder dialog, remembered in the settings store.

#include <QString>

#include <filesystem>
#include <optional>

namespace platform {
class MessageBoxes;
class Registry;
}  // namespace platform

namespace corvanel {

// The folder dialog, as a service so that a test can answer it. Nothing on cancel.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    virtual std::optional<std::filesystem::path> chooseFolder(
        const QString& title, const std::filesystem::path& startFolder) = 0;
};

// The settings value (in the settings key) that remembers the installed program's server
// folder, kept as the folder name's own bytes.
inline const QString kServerFolderValue = QStringLiteral("ServerFolder");

inline const QString kChooseServerFolderTitle =
    QStringLiteral("Выберите папку сервера (с файлом mode.txt)");
inline const QString kNoModeListInFolder =
    QStringLiteral("В выбранной папке нет файла ''mode.txt''! Выберите папку сервера.");

// A folder name as text for the settings store (which keeps text in the ANSI code page): a
// UTF-8 name is decoded as such; a name that is not UTF-8 (one unpacked from a Windows
// archive) is taken as ANSI text already, so that its bytes are stored unchanged.
QString folderNameText(const std::filesystem::path& folder);

// True when `programFolder` is the binary folder of an installation: the desktop entry that
// the installation puts beside it (<prefix>/share/applications) is there. A copy or link in a
// server folder has none, and neither has the build folder.
bool isInstalledProgramFolder(const std::filesystem::path& programFolder);

struct FolderStart {
    std::optional<std::filesystem::path> folderOption;  // --folder, as given
    std::filesystem::path ownFolder;                    // the running program's folder
    bool installed = false;                             // isInstalledProgramFolder(ownFolder)
};

// The program folder for this run; nothing when the operator cancelled the folder dialog
// (the program then ends quietly). --folder wins and is not remembered; the installed program
// asks only while no remembered folder holds mode.txt, and remembers a folder that does.
std::optional<std::filesystem::path> chooseProgramFolder(const FolderStart& start,
                                                         platform::Registry& registry,
                                                         FolderChooser& chooser,
                                                         platform::MessageBoxes& messages);

}  // namespace corvanel
