#pragma once
// Program files of a large server catalogue, as a user's tools would leave them: windows-1251
// text with CR LF line ends. Mode names are mostly Latin, every fourth one Cyrillic, so the
// code page conversion does real work.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>

namespace bench {

// The name of the n-th mode (n from 0).
QString modeName(std::size_t n);
QStringList modeNames(std::size_t modes);

// `mode.txt`: the header line, then one line per mode.
std::string modeListFile(std::size_t modes);

// `description.ini`: a section per mode with its "desc" key.
std::string descriptionFile(std::size_t sections);

// The settings store's HKEY_LOCAL_MACHINE file whose settings key holds `values` string
// values: the program's own ones first, then filler values up to the count.
std::string registryFile(std::size_t values);

// The value name that comes last in the settings key of registryFile(values).
QString lastSettingName(std::size_t values);

}  // namespace bench
