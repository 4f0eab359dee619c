/*
 * Reads and writes single string values in the platform registry, converting between QString and
 * the ANSI code page on the way in and out. Reading starts from the fallback and replaces it only
 * when a query succeeds on a string value. The first query uses a fixed-size buffer, and a longer
 * value gets a second query sized to it.
 */
#include "settings_store.h"

#include <string>

#include "platform/qt/ansi_codepage.h"

namespace corvanel {
namespace {

// The first query's buffer, in bytes; a value that needs more costs one extra query.
constexpr std::size_t kUsualValueSize = 1024;

}  // namespace

QString readRegString(platform::Registry& registry, platform::RegHandle root,
                      const QString& keyPath, const QString& valueName, const QString& fallback) {
    // Every failing path below leaves this untouched, so the caller gets `fallback`.
    QString result = fallback;
    platform::RegHandle key = 0;
    // The result of the open is not checked: with no key, the query fails and the fallback stands.
    registry.openKey(root, platform::toAnsiString(keyPath), &key);
    const std::string name = platform::toAnsiString(valueName);
    // Every query reads the store's file anew, so the data is asked for at once in a buffer
    // that holds any usual setting, and again only when the value is longer.
    std::string buffer(kUsualValueSize, '\0');
    std::uint32_t type = 0;
    auto size = static_cast<std::uint32_t>(buffer.size());
    platform::RegResult status = registry.queryValue(key, name, &type, buffer.data(), &size);
    // On MoreData, `size` holds the byte count the value needs. For example, a 3000-byte value
    // grows the buffer from 1024 to 3000 before it is read again.
    if (status == platform::RegResult::MoreData && type == platform::ValueType::String) {
        buffer.resize(size);
        status = registry.queryValue(key, name, &type, buffer.data(), &size);
    }
    if (status == platform::RegResult::Ok && type == platform::ValueType::String) {
        // The buffer is cut to the bytes actually written, then at the first NUL, so a terminator
        // counted in `size`, and anything after it, never reaches the QString.
        buffer.resize(size);
        const auto nul = buffer.find('\0');
        if (nul != std::string::npos) buffer.resize(nul);
        result = platform::fromAnsiString(buffer);
    }
    // Closed on every path, whether the query succeeded or not.
    registry.closeKey(key);
    return result;
}

void writeRegString(platform::Registry& registry, platform::RegHandle root, const QString& keyPath,
                    const QString& valueName, const QString& text) {
    platform::RegHandle key = 0;
    registry.createKey(root, platform::toAnsiString(keyPath), &key);
    // The same code-page conversion that readRegString reverses with fromAnsiString.
    const std::string data = platform::toAnsiString(text);
    registry.setValue(key, platform::toAnsiString(valueName), platform::ValueType::String,
                      data.data(), static_cast<std::uint32_t>(data.size()));
    registry.closeKey(key);
}

}  // namespace corvanel
