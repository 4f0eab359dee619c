// A writing process for the crash-safety and concurrency tests: it writes the programs' files
// through their real code paths, so that a test can kill it at any moment or run two at once.
//
//   hardening_writer <kind> <folder> <counter-file> 0|1|loop
//     kind: registry | description | server_config | admin_command
//     0 or 1 writes that content once; loop writes 0, 1, 0, ... until killed and counts every
//     finished write in the 8-byte counter file (shared memory, so the count survives a kill).
//     kind install: installs race.amx into the folder's gamemodes, from one of two sources.
//   hardening_writer concurrent <registry-folder> <tag> <count>
//     waits for end of input on stdin (the start signal), then stores <count> values.
//   hardening_writer concurrent_catalogue <program-folder> <tag> <count>
//     waits for the start signal, then writes <count> descriptions and installs <count> modes
//     (<tag>_<n>, copied from the folder's source.amx).
//
// Exit status: 0 done, 1 a write reported failure, 2 wrong use.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cerrno>

#include <QString>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "corvanel/catalogue/descriptions.h"
#include "corvanel/catalogue/installation.h"
#include "corvanel/common/services.h"
#include "corvanel/server/server_config.h"
#include "corvanel/settings/settings_store.h"
#include "kestradesk/admin_command_file.h"
#include "platform/qt/message_boxes.h"
#include "platform/registry.h"
#include "platform/single_instance.h"

namespace {
namespace fs = std::filesystem;

// The two contents differ in length by far, so that a torn or truncated file shows.
QString textOf(int variant, const QString& shortText, QChar filler) {
    return variant == 0 ? shortText : QString(30000, filler) + QStringLiteral(" конец");
}

// Services for code that wants them; nothing here shows, starts or ends anything.
struct QuietServices {
    struct : platform::MessageBoxes {
        void show(QWidget*, const QString&, const QString&, platform::MessageIcon) override {}
        bool ask(QWidget*, const QString&, const QString&) override { return false; }
    } messages;
    struct : corvanel::ProgramEnd {
        void endNow() override {}
    } programEnd;
    struct : corvanel::FileChooser {
        QString chooseFileToOpen(QWidget*, const QString&, const QString&,
                                 const QString&) override {
            return {};
        }
    } fileChooser;
    struct : corvanel::Processes {
        platform::StartedProgram startProgram(const fs::path&, const std::vector<std::string>&,
                                              const fs::path&, platform::WindowStyle) override {
            return {-1, EPERM};
        }
        platform::StartProblem startProblemOf(const fs::path&) override {
            return platform::StartProblem::Missing;
        }
        std::vector<platform::ServerProcess> requestCloseOfServer(const fs::path&) override {
            return {};
        }
        std::vector<platform::ServerProcess> findProcessesOf(const fs::path&) override {
            return {};
        }
        bool requestClose(const platform::ServerProcess&, platform::CloseRequest) override {
            return false;
        }
        bool isRunning(const platform::ServerProcess&) override { return false; }
    } processes;
    struct : corvanel::UrlOpener {
        bool openUrl(const QString&) override { return false; }
    } urlOpener;

    explicit QuietServices(const fs::path& folder)
        : registry(folder / "registry"),
          instanceLock(folder / "writer-instance.lock"),
          services{folder,      registry,  messages,  programEnd,
                   fileChooser, processes, urlOpener, instanceLock} {}

    platform::Registry registry;
    platform::SingleInstanceLock instanceLock;
    corvanel::Services services;
};

bool writeOnce(const std::string& kind, QuietServices& quiet, int variant) {
    corvanel::Services& services = quiet.services;
    if (kind == "registry") {
        corvanel::writeRegString(services.registry, platform::RootKey::LocalMachine,
                                 corvanel::kSettingsKey, QStringLiteral("hostname"),
                                 textOf(variant, QStringLiteral("Главный"), u'Ж'));
        return true;  // the store reports nothing; the test reads the file
    }
    if (kind == "description") {
        return corvanel::writeDescription(services, QStringLiteral("dm"), QStringLiteral("desc"),
                                          textOf(variant, QStringLiteral("бой насмерть"), u'ю'));
    }
    if (kind == "server_config") {
        corvanel::ServerSettings settings;
        settings.modeName = QStringLiteral("dm");
        settings.lanFlag = variant;
        settings.players = QStringLiteral("32");
        settings.hostname = textOf(variant, QStringLiteral("Main"), u'h');
        settings.site = QStringLiteral("http://corvanel.example.org");
        settings.rcon = QStringLiteral("secret");
        settings.npc = settings.onfootRate = settings.incarRate = settings.weaponRate =
            QStringLiteral("40");
        settings.streamDistance = QStringLiteral("300");
        settings.streamRate = QStringLiteral("500");
        return corvanel::writeServerConfig(services, settings, corvanel::CommandVariant::Full);
    }
    if (kind == "install") {
        // Two sources of very different lengths, so that a torn copy shows.
        const fs::path source =
            services.programFolder / ("source" + std::to_string(variant)) / "race.amx";
        if (!fs::exists(source)) {
            fs::create_directories(source.parent_path());
            fs::create_directories(services.programFolder / "gamemodes");
            std::ofstream(source, std::ios::binary)
                << (variant == 0 ? std::string("AMX short") : std::string(300000, 'A'));
        }
        return corvanel::installModeFiles(services, source, QStringLiteral("race.amx"),
                                          QStringLiteral("race"))
                   .reached == corvanel::InstallStep::Done;
    }
    if (kind == "admin_command") {
        // The console writes into its working folder.
        return kestradesk::writeAdminCommandFile(
            textOf(variant, QStringLiteral("12"), u'7'),
            variant == 0 ? kestradesk::AdminAction::Kick : kestradesk::AdminAction::Mute);
    }
    std::fprintf(stderr, "hardening_writer: unknown kind %s\n", kind.c_str());
    std::exit(2);
}

std::uint64_t* mapCounter(const char* path) {
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    void* mapped =
        ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return mapped == MAP_FAILED ? nullptr : static_cast<std::uint64_t*>(mapped);
}

int runConcurrent(const fs::path& folder, const QString& tag, int count) {
    platform::Registry registry(folder);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    for (int i = 0; i < count; ++i) {
        const QString value = tag + QLatin1Char(':') + QString::number(i);
        corvanel::writeRegString(registry, platform::RootKey::LocalMachine, corvanel::kSettingsKey,
                                 tag + QString::number(i % 8), value);
        corvanel::writeRegString(registry, platform::RootKey::LocalMachine, corvanel::kSettingsKey,
                                 QStringLiteral("last"), value);
    }
    return 0;
}

int runConcurrentCatalogue(const fs::path& folder, const QString& tag, int count) {
    QuietServices quiet(folder);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    for (int i = 0; i < count; ++i) {
        const QString name = tag + QLatin1Char('_') + QString::number(i);
        if (!corvanel::writeDescription(quiet.services, tag + QString::number(i),
                                        QStringLiteral("desc"), name)) {
            return 1;
        }
        if (corvanel::installModeFiles(quiet.services, folder / "source.amx",
                                       name + QStringLiteral(".amx"), name)
                .reached != corvanel::InstallStep::Done) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: hardening_writer <kind> <folder> <counter-file> 0|1|loop\n"
                     "       hardening_writer concurrent <folder> <tag> <count>\n");
        return 2;
    }
    const std::string kind = argv[1];
    const fs::path folder = argv[2];
    if (kind == "concurrent_catalogue") {
        return runConcurrentCatalogue(folder, QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    if (kind == "concurrent") {
        return runConcurrent(folder, QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }

    if (kind == "admin_command" && ::chdir(folder.c_str()) != 0) return 2;
    QuietServices quiet(folder);
    const std::string mode = argv[4];
    if (mode != "loop") return writeOnce(kind, quiet, mode == "1" ? 1 : 0) ? 0 : 1;

    std::uint64_t* counter = mapCounter(argv[3]);
    if (counter == nullptr) return 2;
    for (std::uint64_t n = 0;; ++n) {
        if (!writeOnce(kind, quiet, static_cast<int>(n % 2))) return 1;
        std::atomic_ref<std::uint64_t>(*counter).fetch_add(1);
    }
}
