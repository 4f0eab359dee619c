#pragma once
// The two operations through which the mode manager reaches its settings store. Each call
// opens the key, does one thing and closes it again; neither reports a failure.

#include <QString>

#include "platform/registry.h"

namespace corvanel {

// The mode manager's settings key below HKEY_LOCAL_MACHINE.
inline const QString kSettingsKey = QStringLiteral("software\\drelwick\\Corvanel\\0.3a");

// The stored text of a string value, up to its first NUL; `fallback` when the key or the
// value is missing or the value is not a string value.
QString readRegString(platform::Registry& registry, platform::RegHandle root,
                      const QString& keyPath, const QString& valueName, const QString& fallback);

// Stores `text` as a string value (no terminating NUL), creating the key when needed.
void writeRegString(platform::Registry& registry, platform::RegHandle root, const QString& keyPath,
                    const QString& valueName, const QString& text);

}  // namespace corvanel
