#pragma once
// Access to the description file `description.ini`: one section per mode, the key "desc".

#include <QString>

#include <filesystem>

namespace corvanel {

struct Services;

// The value of `key` in `section` of `file`, at most 999 characters; `defaultText` when it
// is missing or empty.
QString readIniString(const QString& section, const QString& key, const std::filesystem::path& file,
                      const QString& defaultText);

// The stored description, or "0" when the mode has none.
QString readDescription(Services& services, const QString& section, const QString& key);

// Stores a description under the program folder's write lock; false, with errno set, when the
// file could not be written.
bool writeDescription(Services& services, const QString& section, const QString& key,
                      const QString& value);

}  // namespace corvanel
