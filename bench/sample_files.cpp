/*
 * Generates the benchmarks' sample program files from one naming rule, so the mode list, the
 * descriptions and the registry file share mode and value names. Text is built as QString and
 * converted with platform::toAnsiString, so every Cyrillic part passes through the code page
 * conversion.
 */
#include "sample_files.h"

#include "corvanel/settings/settings_record.h"
#include "corvanel/settings/settings_store.h"
#include "platform/qt/ansi_codepage.h"
#include "platform/reg_file.h"

namespace bench {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

QString modeName(std::size_t n) {
    // The number is zero-padded to seven digits, and each index with n % 4 == 3 gets the Cyrillic
    // prefix: n = 3 gives "режим_0000003", n = 5 gives "gamemode_0000005".
    const QString number = QString::number(static_cast<qulonglong>(n)).rightJustified(7, u'0');
    return n % 4 == 3 ? QStringLiteral("режим_") + number : QStringLiteral("gamemode_") + number;
}

QStringList modeNames(std::size_t modes) {
    QStringList names;
    names.reserve(static_cast<qsizetype>(modes));
    for (std::size_t n = 0; n < modes; ++n) names.append(modeName(n));
    return names;
}

std::string modeListFile(std::size_t modes) {
    // The header line comes first, so the file holds modes + 1 lines.
    QString text = QStringLiteral("Список модов\r\n");
    text.reserve(static_cast<qsizetype>(modes * 16 + 16));
    for (std::size_t n = 0; n < modes; ++n) text += modeName(n) + QStringLiteral("\r\n");
    return platform::toAnsiString(text);
}

std::string descriptionFile(std::size_t sections) {
    std::string text;
    text.reserve(sections * 64);
    for (std::size_t n = 0; n < sections; ++n) {
        text += '[' + platform::toAnsiString(modeName(n)) + ']';
        text += kLineEnd;
        text += platform::toAnsiString(
            QStringLiteral("desc=Описание мода номер %1: команды, карта, правила").arg(n));
        text += kLineEnd;
    }
    return text;
}

std::string registryFile(std::size_t values) {
    platform::RegKeyBlock key{platform::toAnsiString(corvanel::kSettingsKey), {}};
    const auto addString = [&](const QString& name, const QString& text) {
        key.values.push_back(platform::RegValue{platform::toAnsiString(name),
                                                platform::ValueType::String,
                                                platform::toAnsiString(text)});
    };
    addString(corvanel::kInstallPathValue, QStringLiteral("/srv/samp/сервер"));
    for (const corvanel::SettingsField& field : corvanel::kSettingsFields) {
        // The program's own fields are added only while the key holds fewer than the requested
        // count, so a small count may keep just the install path and some fields.
        if (key.values.size() < values) {
            addString(corvanel::qstring(field.valueName), corvanel::qstring(field.defaultText));
        }
    }
    for (std::size_t n = key.values.size(); n < values; ++n) {
        // Filler names carry the value's index in the key, zero-padded to four digits, so the
        // 1000th value is "value0999".
        addString(QStringLiteral("value%1").arg(n, 4, 10, QLatin1Char('0')),
                  QStringLiteral("Значение настройки %1").arg(n));
    }
    platform::RegHive hive;
    // Every key on the path exists, as the program's own writes leave them.
    for (qsizetype end = 0; (end = corvanel::kSettingsKey.indexOf(u'\\', end + 1)) > 0;) {
        // Each backslash in the key path adds the prefix before it as a key: A\B\C yields A and
        // A\B ahead of the full key pushed below.
        hive.keys.push_back(
            platform::RegKeyBlock{platform::toAnsiString(corvanel::kSettingsKey.left(end)), {}});
    }
    hive.keys.push_back(std::move(key));
    return platform::formatRegFile(hive, "HKEY_LOCAL_MACHINE");
}

QString lastSettingName(std::size_t values) {
    return QStringLiteral("value%1").arg(values - 1, 4, 10, QLatin1Char('0'));
}

}  // namespace bench
