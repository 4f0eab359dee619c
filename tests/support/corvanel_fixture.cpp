#include "corvanel_fixture.h"

#include <fstream>
#include <sstream>

#include "corvanel/settings/settings_store.h"

namespace testsupport {

bool RecordingProcesses::startProgram(const std::filesystem::path& program,
                                      const std::vector<std::string>& args,
                                      const std::filesystem::path& workingFolder,
                                      platform::WindowStyle style) {
    starts.push_back({program, args, workingFolder, style});
    return passThrough ? platform::startProgram(program, args, workingFolder, style) : true;
}

int RecordingProcesses::requestCloseOfServer(const std::filesystem::path& serverExecutable) {
    closeRequests.push_back(serverExecutable);
    return passThrough ? platform::requestCloseOfServer(serverExecutable) : 0;
}

CorvanelTest::CorvanelTest()
    : registryFile_(temp_.path() / "registry" / "HKEY_LOCAL_MACHINE.reg"),
      registry(temp_.path() / "registry") {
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
    if (withServer) writeFile("samp-server.exe", "#!/bin/sh\nexit 0\n");
}

void CorvanelTest::writeFile(const std::string& name, const std::string& bytes) {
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
    if (!window_) startWindow();
    return *window_;
}

void CorvanelTest::restart() {
    window_.reset();
    // The first instance is gone: its lock with it.
    instanceLock = std::make_unique<platform::SingleInstanceLock>(temp_.path() / "instance.lock");
    services = std::make_unique<corvanel::Services>(
        corvanel::Services{services->programFolder, registry, messages, programEnd, fileChooser,
                           processes, urlOpener, *instanceLock});
    startWindow();
}

QString CorvanelTest::storedSetting(const QString& valueName) {
    return corvanel::read_reg_string(registry, platform::HKEY_LOCAL_MACHINE, corvanel::kSettingsKey,
                                     valueName, QStringLiteral("<missing>"));
}

}  // namespace testsupport
