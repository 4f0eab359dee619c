/*
 * Each class is final and binds one Services interface to Qt or the platform layer. Only
 * DialogFileChooser holds state, and the rest are stateless wrappers.
 */
#pragma once
// The real services of the mode manager on this desktop.

#include "corvanel/common/services.h"
#include "corvanel/settings/server_folder.h"

namespace corvanel {

// Ends the process immediately with exit status 0, skipping static destructors and exit handlers.
class ExitProgramEnd final : public ProgramEnd {
public:
    void endNow() override;
};

// Opens in the folder of the file chosen last, or in the user's home folder at first.
class DialogFileChooser final : public FileChooser {
public:
    QString chooseFileToOpen(QWidget* parent, const QString& title, const QString& filterName,
                             const QString& pattern) override;

private:
    // Empty until the first file is chosen, then the absolute folder of the file chosen last.
    QString lastFolder_;
};

// Returns nullopt when the dialog is cancelled; the dialog opens with no parent window.
class DialogFolderChooser final : public FolderChooser {
public:
    std::optional<std::filesystem::path> chooseFolder(
        const QString& title, const std::filesystem::path& startFolder) override;
};

// Every member passes its arguments straight to the platform function of the same name and returns
// its result unchanged.
class PlatformProcesses final : public Processes {
public:
    platform::StartedProgram startProgram(const std::filesystem::path& program,
                                          const std::vector<std::string>& args,
                                          const std::filesystem::path& workingFolder,
                                          platform::WindowStyle style) override;
    platform::StartProblem startProblemOf(const std::filesystem::path& program) override;
    std::vector<platform::ServerProcess> requestCloseOfServer(
        const std::filesystem::path& serverProgram) override;
    std::vector<platform::ServerProcess> findProcessesOf(
        const std::filesystem::path& serverProgram) override;
    bool requestClose(const platform::ServerProcess& process, platform::CloseRequest how) override;
    bool isRunning(const platform::ServerProcess& process) override;
    // The int comes straight from the platform layer and is passed through as it is.
    int openExitNotifier(const platform::ServerProcess& process) override;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    // True only when the desktop accepted the address.
    bool openUrl(const QString& url) override;
};

}  // namespace corvanel
