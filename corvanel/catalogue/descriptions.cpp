#include "descriptions.h"

#include "corvanel/common/program_files.h"
#include "platform/files.h"
#include "platform/ini_profile.h"
#include "platform/qt/ansi_codepage.h"

namespace corvanel {
namespace {

// The reader's buffer, terminating zero included: a longer description is cut to its first
// 999 characters.
constexpr size_t kReadBufferSize = 1000;

}  // namespace

QString readIniString(const QString& section, const QString& key, const std::filesystem::path& file,
                      const QString& defaultText) {
    const std::string value = platform::getPrivateProfileString(
        platform::toAnsiString(section), platform::toAnsiString(key),
        platform::toAnsiString(defaultText), kReadBufferSize, file);
    // The call gives an empty stored value as the empty text, with length 0; the reader takes
    // the default for it as for a missing one, so an empty description reads as "0".
    return value.empty() ? defaultText : platform::fromAnsiString(value);
}

QString readDescription(Services& services, const QString& section, const QString& key) {
    return readIniString(section, key, programFile(services, kDescriptions), QStringLiteral("0"));
}

bool writeDescription(Services& services, const QString& section, const QString& key,
                      const QString& value) {
    // The file is read, changed and written whole: another writer of the folder must not
    // slip in between, or its section would be lost.
    const platform::FolderWriteLock lock(services.programFolder);
    if (!lock.held()) return false;
    platform::removeLeftoverTemporaries(programFile(services, kDescriptions));
    return platform::writePrivateProfileString(
        platform::toAnsiString(section), platform::toAnsiString(key), platform::toAnsiString(value),
        programFile(services, kDescriptions));
}

}  // namespace corvanel
