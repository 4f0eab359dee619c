/*
 * Implements the fixture's fakes and helpers. Each RecordingProcesses call is recorded first, then
 * either forwarded to the platform functions when `passThrough` is set or served from the fake's
 * own `running` list. CorvanelTest builds one Services bundle over the temporary folder; its
 * instance lock must exist before the bundle, which holds a reference to it, and `restart`
 * rebuilds both in that order.
 */
#include "corvanel_fixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "corvanel/settings/settings_store.h"

namespace testsupport {

platform::StartedProgram RecordingProcesses::startProgram(
    const std::filesystem::path& program, const std::vector<std::string>& args,
    const std::filesystem::path& workingFolder, platform::WindowStyle style) {
    starts.push_back({program, args, workingFolder, style});
    if (passThrough) return platform::startProgram(program, args, workingFolder, style);
    // A failing start is still recorded in `starts`, but it adds nothing to `running`.
    if (startError != 0) return {-1, startError};
    // Fake pids count up from `nextPid` (1000 by default), so each start gets a distinct pid.
    const platform::ServerProcess started{nextPid++, false, std::chrono::system_clock::now()};
    running.push_back(started);
    return {started.pid, 0, false, started.started};
}

platform::StartProblem RecordingProcesses::startProblemOf(const std::filesystem::path& program) {
    return passThrough ? platform::startProblemOf(program) : startProblem;
}

std::vector<platform::ServerProcess> RecordingProcesses::requestCloseOfServer(
    const std::filesystem::path& serverProgram) {
    closeRequests.push_back(serverProgram);
    if (passThrough) return platform::requestCloseOfServer(serverProgram);
    // Copied before any clearing, so the caller learns which processes were asked even when they
    // end at once.
    std::vector<platform::ServerProcess> asked = running;
    for (const platform::ServerProcess& process : asked) {
        signalled.emplace_back(process.pid, platform::CloseRequest::Polite);
    }
    if (!closeIgnored) running.clear();
    return asked;
}

std::vector<platform::ServerProcess> RecordingProcesses::findProcessesOf(
    const std::filesystem::path& serverProgram) {
    return passThrough ? platform::findProcessesOf(serverProgram) : running;
}

bool RecordingProcesses::requestClose(const platform::ServerProcess& process,
                                      platform::CloseRequest how) {
    if (passThrough) return platform::requestClose(process, how);
    // Recorded even for a process that is no longer running, before the running check below.
    signalled.emplace_back(process.pid, how);
    if (!isRunning(process)) return false;
    // A Kill always ends the process; `closeIgnored` only makes polite requests fail to end it.
    if (!closeIgnored || how == platform::CloseRequest::Kill) {
        std::erase_if(running, [&](const auto& p) { return p.pid == process.pid; });
    }
    return true;
}

bool RecordingProcesses::isRunning(const platform::ServerProcess& process) {
    if (passThrough) return platform::isRunning(process);
    return std::any_of(running.begin(), running.end(),
                       [&](const auto& p) { return p.pid == process.pid; });
}

CorvanelTest::CorvanelTest()
    : registryFile_(temp_.path() / "registry" / "HKEY_LOCAL_MACHINE.reg"),
      registry(temp_.path() / "registry") {
    // The program folder must exist before any file is written there or the window starts.
    std::filesystem::create_directory(temp_.path() / "server");
    instanceLock = std::make_unique<platform::SingleInstanceLock>(temp_.path() / "instance.lock");
    services = std::make_unique<corvanel::Services>(
        corvanel::Services{temp_.path() / "server", registry, messages, programEnd, fileChooser,
                           processes, urlOpener, *instanceLock});
}

CorvanelTest::~CorvanelTest() = default;

void CorvanelTest::makeServerFolder(const std::string& modeList, const std::string& descriptions,
                                    bool withServer) {
    writeFile("mode.txt", modeList);
    writeFile("description.ini", descriptions);
    // A tiny shell script that exits at once stands in for the server program.
    if (withServer) writeFile("samp-server.exe", "#!/bin/sh\nexit 0\n");
}

void CorvanelTest::writeFile(const std::string& name, const std::string& bytes) {
    // Truncates, so a second write replaces the file rather than appending to it.
    std::ofstream out(services->programFolder / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string CorvanelTest::readFile(const std::string& name) const {
    std::ifstream in(services->programFolder / name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

corvanel::StartupResult CorvanelTest::startWindow() {
    window_ = std::make_unique<corvanel::MainWindow>(*services);
    return window_->start();
}

corvanel::MainWindow& CorvanelTest::window() {
    // The startup result is dropped here; a test that needs it calls `startWindow` itself.
    if (!window_) startWindow();
    return *window_;
}

void CorvanelTest::restart() {
    window_.reset();
    // The first instance is gone: its lock with it.
    instanceLock = std::make_unique<platform::SingleInstanceLock>(temp_.path() / "instance.lock");
    // The bundle is rebuilt because the old one refers to the replaced lock; the program folder is
    // read from the old bundle before it is replaced.
    services = std::make_unique<corvanel::Services>(
        corvanel::Services{services->programFolder, registry, messages, programEnd, fileChooser,
                           processes, urlOpener, *instanceLock});
    startWindow();
}

QString CorvanelTest::storedSetting(const QString& valueName) {
    // Passes "<missing>" as the default, so an absent value reads differently from an empty one.
    return corvanel::readRegString(registry, platform::RootKey::LocalMachine,
                                   corvanel::kSettingsKey, valueName, QStringLiteral("<missing>"));
}

}  // namespace testsupport
