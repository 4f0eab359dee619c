#include "settings_store.h"

#include <string>

#include "platform/qt/ansi_codepage.h"

namespace corvanel {

QString read_reg_string(platform::Registry& registry, platform::RegHandle root,
                        const QString& keyPath, const QString& valueName,
                        const QString& fallback) {
    QString result = fallback;
    platform::RegHandle key = 0;
    registry.openKey(root, platform::toAnsiString(keyPath), &key);
    const std::string name = platform::toAnsiString(valueName);
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (registry.queryValue(key, name, &type, nullptr, &size) == platform::ERROR_SUCCESS &&
        type == platform::REG_SZ) {
        std::string buffer(size, ' ');
        registry.queryValue(key, name, &type, buffer.data(), &size);
        const auto nul = buffer.find('\0');
        if (nul != std::string::npos) buffer.resize(nul);
        result = platform::fromAnsiString(buffer);
    }
    registry.closeKey(key);
    return result;
}

void write_reg_string(platform::Registry& registry, platform::RegHandle root,
                      const QString& keyPath, const QString& valueName, const QString& text) {
    platform::RegHandle key = 0;
    registry.createKey(root, platform::toAnsiString(keyPath), &key);
    const std::string data = platform::toAnsiString(text);
    registry.setValue(key, platform::toAnsiString(valueName), platform::REG_SZ, data.data(),
                      static_cast<std::uint32_t>(data.size()));
    registry.closeKey(key);
}

}  // namespace corvanel
