/*
 * Sets up a temporary root holding the server folder, the registry store under root/registry and
 * the instance lock file, then builds corvanel::Services over them. One InertServices object
 * serves as the messages, program end, file chooser, processes and URL opener. Benchmarks put
 * files in with writeFile and read unexpectedEvents at the end; the destructor deletes the whole
 * root.
 */
#include "program_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace bench {
namespace fs = std::filesystem;

// Every override only counts the call in events and returns a refusal: no answer, no file, a
// failed start, no processes found, nothing opened.
class ProgramFolder::InertServices final : public platform::MessageBoxes,
                                           public corvanel::ProgramEnd,
                                           public corvanel::FileChooser,
                                           public corvanel::Processes,
                                           public corvanel::UrlOpener {
public:
    void show(QWidget*, const QString&, const QString&, platform::MessageIcon) override {
        ++events;
    }
    bool ask(QWidget*, const QString&, const QString&) override {
        ++events;
        return false;
    }
    void endNow() override { ++events; }
    QString chooseFileToOpen(QWidget*, const QString&, const QString&, const QString&) override {
        ++events;
        return {};
    }
    platform::StartedProgram startProgram(const fs::path&, const std::vector<std::string>&,
                                          const fs::path&, platform::WindowStyle) override {
        ++events;
        return {-1, EPERM};
    }
    platform::StartProblem startProblemOf(const fs::path&) override {
        ++events;
        return platform::StartProblem::Missing;
    }
    std::vector<platform::ServerProcess> requestCloseOfServer(const fs::path&) override {
        ++events;
        return {};
    }
    std::vector<platform::ServerProcess> findProcessesOf(const fs::path&) override {
        ++events;
        return {};
    }
    bool requestClose(const platform::ServerProcess&, platform::CloseRequest) override {
        ++events;
        return false;
    }
    bool isRunning(const platform::ServerProcess&) override {
        ++events;
        return false;
    }
    bool openUrl(const QString&) override {
        ++events;
        return false;
    }

    int events = 0;
};

namespace {

// mkdtemp fills in the trailing XXXXXX and creates the directory in place; nothing can run without
// a root, so a failure aborts.
fs::path makeTempRoot() {
    std::string pattern = (fs::temp_directory_path() / "corvanel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

}  // namespace

// Members initialize in declaration order, so root_ is set before programFolder_, registry_ and
// the lock path are derived from it.
ProgramFolder::ProgramFolder()
    : root_(makeTempRoot()),
      programFolder_(root_ / "server"),
      registry_(root_ / "registry"),
      inert_(std::make_unique<InertServices>()),
      instanceLock_(std::make_unique<platform::SingleInstanceLock>(root_ / "instance.lock")) {
    fs::create_directory(programFolder_);
    // services_ comes last, once the server folder exists and both inert_ and instanceLock_ are
    // built.
    services_ = std::make_unique<corvanel::Services>(corvanel::Services{
        programFolder_, registry_, *inert_, *inert_, *inert_, *inert_, *inert_, *instanceLock_});
}

ProgramFolder::~ProgramFolder() {
    std::error_code ec;
    // Removal errors are reported through ec and ignored rather than thrown out of the destructor.
    fs::remove_all(root_, ec);
}

fs::path ProgramFolder::registryFile() const {
    return registry_.fileOf(platform::RootKey::LocalMachine);
}

void ProgramFolder::writeFile(const fs::path& path, std::string_view bytes) const {
    // Relative paths land in the server folder, so "mode.txt" becomes root/server/mode.txt;
    // missing parent folders are created first, and an existing file is truncated.
    const fs::path target = path.is_absolute() ? path : programFolder_ / path;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Counts every call into any of the InertServices overrides, whatever its kind.
int ProgramFolder::unexpectedEvents() const { return inert_->events; }

}  // namespace bench
