#pragma once
// The real services of the mode manager on this desktop.

#include "corvanel/common/services.h"

namespace corvanel {

class ExitProgramEnd final : public ProgramEnd {
public:
    void endNow() override;
};

class DialogFileChooser final : public FileChooser {
public:
    QString chooseFileToOpen(QWidget* parent, const QString& title, const QString& filterName,
                             const QString& pattern) override;
};

class PlatformProcesses final : public Processes {
public:
    bool startProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workingFolder,
                      platform::WindowStyle style) override;
    int requestCloseOfServer(const std::filesystem::path& serverExecutable) override;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QString& url) override;
};

}  // namespace corvanel
