#pragma once
// A temporary program folder and a full set of services for handler tests of corvanel:
// real files and a real settings store in the folder, recording fakes for message boxes,
// the end of the program, the file chooser, processes and the browser.

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvanel/common/services.h"
#include "corvanel/shell/main_window.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "tests/support/recording_message_boxes.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

class RecordingProgramEnd final : public corvanel::ProgramEnd {
public:
    void endNow() override { ++ended; }
    int ended = 0;
};

class AnsweringFileChooser final : public corvanel::FileChooser {
public:
    QString chooseFileToOpen(QWidget*, const QString& title, const QString& filterName,
                             const QString& pattern) override {
        asked.push_back({title, filterName, pattern});
        return answer;
    }
    struct Question {
        QString title, filterName, pattern;
    };
    QString answer;
    std::vector<Question> asked;
};

// Records what would have been started or closed; a test that wants the real processes
// sets `passThrough`. Otherwise the fake keeps a list of running server processes: a start
// adds one, a close request ends them at once unless `closeIgnored`.
class RecordingProcesses final : public corvanel::Processes {
public:
    struct Start {
        std::filesystem::path program;
        std::vector<std::string> args;
        std::filesystem::path workingFolder;
        platform::WindowStyle style;
    };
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
    int openExitNotifier(const platform::ServerProcess& process) override {
        return passThrough ? platform::openExitNotifier(process) : -1;
    }

    bool passThrough = false;
    std::vector<Start> starts;
    std::vector<std::filesystem::path> closeRequests;

    // The fake's world when not passing through.
    platform::StartProblem startProblem = platform::StartProblem::None;
    int startError = 0;  // a start fails with this errno when not 0
    bool closeIgnored = false;
    std::vector<platform::ServerProcess> running;
    std::vector<std::pair<pid_t, platform::CloseRequest>> signalled;
    pid_t nextPid = 1000;
};

class RecordingUrlOpener final : public corvanel::UrlOpener {
public:
    bool openUrl(const QString& url) override {
        opened.push_back(url);
        if (whileOpening) whileOpening(url);
        return true;
    }
    std::vector<QString> opened;
    // Runs as the address is opened: a test looks at the windows at that moment.
    std::function<void(const QString&)> whileOpening;
};

class CorvanelTest : public ::testing::Test {
protected:
    CorvanelTest();
    ~CorvanelTest() override;

    const std::filesystem::path& folder() const { return temp_.path(); }
    // A program folder the mode manager can start in: mode.txt, description.ini and the
    // server program (a file of that name) present.
    void makeServerFolder(const std::string& modeList = "Список модов\r\n",
                          const std::string& descriptions = "", bool withServer = true);
    void writeFile(const std::string& name, const std::string& bytes);
    std::string readFile(const std::string& name) const;
    const std::filesystem::path& registryFile() const { return registryFile_; }

    // The main window, created and started on first use.
    corvanel::MainWindow& window();
    corvanel::StartupResult startWindow();
    // A second program start in the same folder, with the same store.
    void restart();

    QString storedSetting(const QString& valueName);

    TempFolder temp_;
    std::filesystem::path registryFile_;
    platform::Registry registry;
    RecordingMessageBoxes messages;
    RecordingProgramEnd programEnd;
    AnsweringFileChooser fileChooser;
    RecordingProcesses processes;
    RecordingUrlOpener urlOpener;
    std::unique_ptr<platform::SingleInstanceLock> instanceLock;
    std::unique_ptr<corvanel::Services> services;
    std::unique_ptr<corvanel::MainWindow> window_;
};

}  // namespace testsupport
