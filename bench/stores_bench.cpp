// The stores the program reads and writes on a user's action: a description in a
// `description.ini` of 16,383 sections, a setting in a settings key of 1,000 values, a setting
// in a settings file of 20,000 keys (a Windows registry export pasted in), `server.cfg` and
// the admin command file. Floors: reading the same file whole, and writing the
// same bytes plainly and through the atomic replacement every store uses (temporary file, flush,
// rename).

#include <benchmark/benchmark.h>

#include <QDir>

#include <fstream>

#include "bench/program_folder.h"
#include "bench/sample_files.h"
#include "corvanel/catalogue/descriptions.h"
#include "corvanel/server/server_config.h"
#include "corvanel/settings/settings_store.h"
#include "kestradesk/admin_command_file.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// Sections in description.ini; the last one is the section read and written.
constexpr std::size_t kSections = 16383;
// Values in the settings key; its last filler value is the one read and written.
constexpr std::size_t kSettingValues = 1000;
// Keys of another program placed ahead of the settings key in the pasted export.
constexpr std::size_t kPastedKeys = 20000;

// The last section is used so that every other section of the file comes before it.
QString lastSection() { return bench::modeName(kSections - 1); }

// The settings file after a user pasted an export of `keys` keys of some other program in
// front of the program's own settings key (the last block, so every key is passed).
std::string pastedExportFile(std::size_t keys) {
    // The program's own registry file of kSettingValues values supplies the block that follows the
    // pasted keys.
    const std::string own = bench::registryFile(kSettingValues);
    std::string text = "REGEDIT4\r\n\r\n";
    text.reserve(keys * 120 + own.size());
    for (std::size_t n = 0; n < keys; ++n) {
        const std::string number = std::to_string(n);
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Product\\Component" + number + "]\r\n";
        text += "\"Name\"=\"Component " + number + "\"\r\n";
        text += "\"Flags\"=dword:0000002a\r\n\r\n";
    }
    // Everything up to and including the first blank line of the own file is dropped, leaving the
    // REGEDIT4 header written above as the only one.
    text += own.substr(own.find("\r\n\r\n") + 4);  // the program's own keys, without a header
    return text;
}

// --- floors, over a file of `size` bytes

void floorReadFile(benchmark::State& state, std::size_t size) {
    bench::ProgramFolder program;
    // The floors use a file of plain 'x' bytes of the store file's size, so only the size is
    // matched, not the content.
    program.writeFile("file.bin", std::string(size, 'x'));
    const fs::path file = program.programFolder() / "file.bin";
    // DoNotOptimize keeps the read's result alive so the read itself is not optimized away.
    for (auto _ : state) benchmark::DoNotOptimize(platform::readFile(file));
}

void floorPlainWrite(benchmark::State& state, std::size_t size) {
    bench::ProgramFolder program;
    const std::string bytes(size, 'x');
    const fs::path file = program.programFolder() / "file.bin";
    for (auto _ : state) {
        // The stream is opened with truncation each round and closed at the end of the loop body,
        // so open, write and close are all timed.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

void floorAtomicWrite(benchmark::State& state, std::size_t size) {
    bench::ProgramFolder program;
    const std::string bytes(size, 'x');
    const fs::path file = program.programFolder() / "file.bin";
    for (auto _ : state) {
        // replaceFile is the atomic replacement the stores use; a failed replacement skips the run
        // with an error.
        if (!platform::replaceFile(file, bytes)) state.SkipWithError("write failed");
    }
}

// --- descriptions

void BM_ReadDescription(benchmark::State& state) {
    bench::ProgramFolder program;
    program.writeFile("description.ini", bench::descriptionFile(kSections));
    const QString section = lastSection();
    for (auto _ : state) {
        const QString text =
            corvanel::readDescription(program.services(), section, QStringLiteral("desc"));
        // The stored text begins with "Описание", so a missing section or a wrong decoding skips
        // the run.
        if (!text.startsWith(QStringLiteral("Описание"))) state.SkipWithError("wrong text");
    }
}

void BM_WriteDescription(benchmark::State& state) {
    bench::ProgramFolder program;
    program.writeFile("description.ini", bench::descriptionFile(kSections));
    const QString section = lastSection();
    const QString texts[] = {QStringLiteral("Новое описание"), QStringLiteral("Другое описание")};
    std::size_t turn = 0;
    for (auto _ : state) {
        // ++turn % 2 gives 1, 0, 1, ..., so each write replaces the text just stored with the
        // other one.
        if (!corvanel::writeDescription(program.services(), section, QStringLiteral("desc"),
                                        texts[++turn % 2])) {
            state.SkipWithError("write failed");
        }
    }
}

// --- the settings store

void BM_ReadRegString(benchmark::State& state) {
    bench::ProgramFolder program;
    // program.registryFile() names the settings store's HKEY_LOCAL_MACHINE file, filled here
    // before the store is read.
    program.writeFile(program.registryFile(), bench::registryFile(kSettingValues));
    const QString name = bench::lastSettingName(kSettingValues);
    for (auto _ : state) {
        const QString text = corvanel::readRegString(
            program.registry(), platform::RootKey::LocalMachine, corvanel::kSettingsKey, name, {});
        // Only filler values start with "Значение", so the check fails when the default {} comes
        // back or a different value is found.
        if (!text.startsWith(QStringLiteral("Значение"))) state.SkipWithError("wrong text");
    }
}

void BM_WriteRegString(benchmark::State& state) {
    bench::ProgramFolder program;
    program.writeFile(program.registryFile(), bench::registryFile(kSettingValues));
    const QString name = bench::lastSettingName(kSettingValues);
    const QString texts[] = {QStringLiteral("Первое"), QStringLiteral("Второе")};
    std::size_t turn = 0;
    for (auto _ : state) {
        // Writes are not checked one by one; the value read back after the loop must equal the
        // last text written.
        corvanel::writeRegString(program.registry(), platform::RootKey::LocalMachine,
                                 corvanel::kSettingsKey, name, texts[++turn % 2]);
    }
    const QString stored = corvanel::readRegString(
        program.registry(), platform::RootKey::LocalMachine, corvanel::kSettingsKey, name, {});
    // After the loop turn holds the last index used, so texts[turn % 2] is the last text written:
    // with one iteration turn is 1 and texts[1] is expected.
    if (stored != texts[turn % 2]) state.SkipWithError("the value was not stored");
}

void BM_ReadRegString_PastedExport(benchmark::State& state) {
    bench::ProgramFolder program;
    // The same lookup as BM_ReadRegString, but the settings key now follows 20,000 keys of another
    // program in the same file.
    program.writeFile(program.registryFile(), pastedExportFile(kPastedKeys));
    const QString name = bench::lastSettingName(kSettingValues);
    for (auto _ : state) {
        const QString text = corvanel::readRegString(
            program.registry(), platform::RootKey::LocalMachine, corvanel::kSettingsKey, name, {});
        if (!text.startsWith(QStringLiteral("Значение"))) state.SkipWithError("wrong text");
    }
}

void BM_WriteRegString_PastedExport(benchmark::State& state) {
    bench::ProgramFolder program;
    program.writeFile(program.registryFile(), pastedExportFile(kPastedKeys));
    const QString name = bench::lastSettingName(kSettingValues);
    const QString texts[] = {QStringLiteral("Первое"), QStringLiteral("Второе")};
    std::size_t turn = 0;
    for (auto _ : state) {
        corvanel::writeRegString(program.registry(), platform::RootKey::LocalMachine,
                                 corvanel::kSettingsKey, name, texts[++turn % 2]);
    }
    const QString stored = corvanel::readRegString(
        program.registry(), platform::RootKey::LocalMachine, corvanel::kSettingsKey, name, {});
    if (stored != texts[turn % 2]) state.SkipWithError("the value was not stored");
}

// --- the command files

corvanel::ServerSettings sampleServerSettings() {
    corvanel::ServerSettings settings;
    // The last section's mode name, the same one the description benchmarks use.
    settings.modeName = bench::modeName(kSections - 1);
    settings.lanFlag = 1;
    settings.players = QStringLiteral("32");
    settings.hostname = QStringLiteral("Сервер Корванель");
    settings.site = QStringLiteral("http://corvanel.example.org");
    settings.rcon = QStringLiteral("changeme");
    settings.scripts = QStringLiteral("base gl_actions gl_property");
    settings.npc = QStringLiteral("0");
    settings.onfootRate = QStringLiteral("40");
    settings.incarRate = QStringLiteral("40");
    settings.weaponRate = QStringLiteral("40");
    settings.streamDistance = QStringLiteral("300.0");
    settings.streamRate = QStringLiteral("1000");
    return settings;
}

void BM_WriteServerConfig(benchmark::State& state) {
    bench::ProgramFolder program;
    const corvanel::ServerSettings settings = sampleServerSettings();
    for (auto _ : state) {
        // CommandVariant::Full is also the variant whose byte count sizes the server.cfg floor
        // below.
        if (!corvanel::writeServerConfig(program.services(), settings,
                                         corvanel::CommandVariant::Full)) {
            state.SkipWithError("write failed");
        }
    }
}

// The admin command file (written in the working folder)

void BM_WriteAdminCommand(benchmark::State& state) {
    bench::ProgramFolder program;
    // The admin command file goes into the current directory, so the program folder is made
    // current for the run and the previous directory is restored afterwards.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(program.programFolder().string()));
    for (auto _ : state) {
        if (!kestradesk::writeAdminCommandFile(QStringLiteral("17"),
                                               kestradesk::AdminAction::Kick)) {
            state.SkipWithError("write failed");
        }
    }
    QDir::setCurrent(previous);
}

// The floors run at the sizes of the files above, named after them:
// BM_Floor_ReadFile/description.ini and so on.
const bool floorsRegistered = [] {
    // Each size comes from generating the same content the store benchmarks use; the admin command
    // floor uses the seven bytes of the literal shown.
    const std::pair<const char*, std::size_t> files[] = {
        {"description.ini", bench::descriptionFile(kSections).size()},
        {"registry", bench::registryFile(kSettingValues).size()},
        {"registry-pasted-export", pastedExportFile(kPastedKeys).size()},
        {"server.cfg",
         static_cast<std::size_t>(
             corvanel::serverConfigBytes(sampleServerSettings(), corvanel::CommandVariant::Full)
                 .size())},
        {"admcmd.acf", std::string_view("17\r\n1\r\n").size()},
    };
    const std::pair<const char*, void (*)(benchmark::State&, std::size_t)> floors[] = {
        {"BM_Floor_ReadFile/", floorReadFile},
        {"BM_Floor_PlainWrite/", floorPlainWrite},
        {"BM_Floor_AtomicWrite/", floorAtomicWrite},
    };
    // Three floors times five files register fifteen benchmarks named prefix plus file, e.g.
    // BM_Floor_AtomicWrite/server.cfg, each receiving its size as the floor's second argument.
    for (const auto& [prefix, floor] : floors) {
        for (const auto& [name, size] : files) {
            benchmark::RegisterBenchmark((std::string(prefix) + name).c_str(), floor, size)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    // The lambda runs during static initialization, before main calls RunSpecifiedBenchmarks; the
    // bool itself is never read.
    return true;
}();

}  // namespace

BENCHMARK(BM_ReadDescription)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteDescription)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRegString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteRegString)->Unit(benchmark::kMicrosecond);
// The pasted-export file carries 20,000 extra keys, so its two benchmarks report in milliseconds
// rather than microseconds.
BENCHMARK(BM_ReadRegString_PastedExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRegString_PastedExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteServerConfig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteAdminCommand)->Unit(benchmark::kMicrosecond);
