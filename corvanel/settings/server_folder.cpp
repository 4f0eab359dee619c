/*
 * Decides which folder the mode manager works in for this run, and converts folder names to text
 * for the settings store. A --folder option wins, and a program that is not installed uses its own
 * folder. Otherwise a folder remembered in the settings store under the LocalMachine root is used
 * if it holds the mode list. Failing that, the folder dialog is shown again and again until the
 * operator picks a folder that holds the mode list (which is then remembered) or cancels.
 */
#include "server_folder.h"

#include <QStringDecoder>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "corvanel/common/program_files.h"
#include "corvanel/common/program_messages.h"
#include "corvanel/settings/settings_store.h"
#include "platform/qt/ansi_codepage.h"
#include "platform/registry.h"

namespace corvanel {
namespace {

// stat follows symbolic links, so a link to a folder counts as a folder; any stat failure gives
// false.
bool isFolder(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Only a regular file (or a link to one) named kModeList counts; a folder of that name does not.
bool holdsModeList(const std::filesystem::path& folder) {
    struct stat info {};
    return ::stat((folder / kModeList).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The folder name crosses the store as its own bytes, not through the ANSI code page: a
// UTF-8 name and a windows-1251 one both come back as they went in.
std::optional<std::filesystem::path> readRememberedFolder(platform::Registry& registry) {
    platform::RegHandle key = 0;
    if (registry.openKey(platform::RootKey::LocalMachine, platform::toAnsiString(kSettingsKey),
                         &key) != platform::RegResult::Ok)
        return std::nullopt;
    const std::string name = platform::toAnsiString(kServerFolderValue);
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::optional<std::filesystem::path> folder;
    // The first query passes no buffer and only learns the value's type and size; the bytes are
    // read by the second query.
    if (registry.queryValue(key, name, &type, nullptr, &size) == platform::RegResult::Ok &&
        type == platform::ValueType::String && size > 0) {
        std::string bytes(size, '\0');
        if (registry.queryValue(key, name, &type, bytes.data(), &size) == platform::RegResult::Ok) {
            // The value is cut at its first NUL. When there is none, find gives npos and the min
            // keeps the reported size. For example, a size of 8 with bytes "abc\0" followed by
            // four more gives "abc".
            bytes.resize(std::min<std::size_t>(size, bytes.find('\0')));
            // A value that is empty after trimming counts as no remembered folder.
            if (!bytes.empty()) folder = std::filesystem::path(bytes);
        }
    }
    // Once openKey has succeeded, the key is closed whether or not the value could be read.
    registry.closeKey(key);
    return folder;
}

void rememberFolder(platform::Registry& registry, const std::filesystem::path& folder) {
    platform::RegHandle key = 0;
    if (registry.createKey(platform::RootKey::LocalMachine, platform::toAnsiString(kSettingsKey),
                           &key) != platform::RegResult::Ok)
        return;
    // The path's native bytes are written without a terminating NUL; readRememberedFolder copes
    // either way, because it trims at a NUL if there is one.
    const std::string& bytes = folder.native();
    registry.setValue(key, platform::toAnsiString(kServerFolderValue), platform::ValueType::String,
                      bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    registry.closeKey(key);
}

std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    // When HOME is unset or empty, the dialog starts at the root folder.
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

}  // namespace

QString folderNameText(const std::filesystem::path& folder) {
    const std::string& bytes = folder.native();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // A single invalid UTF-8 sequence anywhere in the name makes the whole name decode as ANSI
    // text instead.
    return utf8.hasError() ? platform::fromAnsiString(bytes) : text;
}

bool isInstalledProgramFolder(const std::filesystem::path& programFolder) {
    struct stat info {};
    const std::filesystem::path entry = programFolder / CORVANEL_DESKTOP_ENTRY_FROM_BINDIR;
    return ::stat(entry.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::filesystem::path> chooseProgramFolder(const FolderStart& start,
                                                         platform::Registry& registry,
                                                         FolderChooser& chooser,
                                                         platform::MessageBoxes& messages) {
    // The option is made absolute against the current working folder. It is not checked for the
    // mode list and is never remembered.
    if (start.folderOption) return std::filesystem::absolute(*start.folderOption);
    if (!start.installed) return start.ownFolder;

    const std::optional<std::filesystem::path> remembered = readRememberedFolder(registry);
    if (remembered && holdsModeList(*remembered)) return remembered;

    // The dialog starts in the remembered folder's parent when that still exists, so the operator
    // lands next to the old choice.
    std::filesystem::path startFolder = remembered && isFolder(remembered->parent_path())
                                            ? remembered->parent_path()
                                            : homeFolder();
    while (true) {
        const auto chosen = chooser.chooseFolder(kChooseServerFolderTitle, startFolder);
        if (!chosen) return std::nullopt;
        if (holdsModeList(*chosen)) {
            rememberFolder(registry, *chosen);
            return chosen;
        }
        messages.show(nullptr, kProgramTitle, kNoModeListInFolder, platform::MessageIcon::Warning);
        // The next dialog opens in the folder just rejected, after the warning has been shown.
        startFolder = *chosen;
    }
}

}  // namespace corvanel
