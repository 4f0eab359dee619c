#pragma once
// The server settings the operator fills in on the main window and the mode manager keeps
// between runs: one row per field, read by start-up (what a control shows at first), by the
// OK command (what it requires, checks, writes into server.cfg and stores) and by the
// settings store. A new field is a new `Setting` and its row here, plus its control in the
// main window's form, which names the field by its value name (the `setting` property).

#include <QString>

#include <array>
#include <cstddef>
#include <string_view>

namespace corvanel {

// In the order of their lines in server.cfg, which is also the order in which OK tests them.
enum class Setting {
    Connection,
    Players,
    Hostname,
    Scripts,
    Site,
    Rcon,
    Npc,
    OnfootRate,
    IncarRate,
    WeaponRate,
    StreamDistance,
    StreamRate,
    StartOption,
};

// What shows a field on the form.
enum class SettingControl {
    TextBox,
    ConnectionType,  // an editable choice of "Локальная сеть" and "Интернет"
    StartOption,     // a check box, stored as "1" ticked or "0" unticked
};

// Which runs of the OK command (its button, or its menu command with the shorter form) do
// something with a field. The two fields stored at every change are stored by neither.
enum class ByOk { Both, ButtonOnly, Neither };

struct SettingsField {
    Setting setting;
    SettingControl control;
    // Its value in the settings key.
    std::u16string_view valueName;
    // What the control shows when nothing (or an empty text) is stored.
    std::u16string_view defaultText;
    // Its key in server.cfg; empty when it has no line there.
    std::string_view configKey;
    // The warning when OK finds it empty; empty when it may be empty.
    std::u16string_view emptyWarning;
    ByOk required;  // tested for being empty
    ByOk written;   // its line written into server.cfg (and its text tested for the file)
    ByOk stored;    // its text stored once server.cfg is written
    // Its place in start-up's filling of the form. The fields stored at every change are
    // filled in this order too, so it decides the order of their first stores.
    int fillRank;
};

// clang-format off
inline constexpr std::array kSettingsFields{
//  setting                   control                          value name   default                          server.cfg key     warning when empty                                    required         written          stored           fill
    SettingsField{Setting::Connection,     SettingControl::ConnectionType, u"connection", u"Локальная сеть",           "lanmode",         u"",                                                   ByOk::Neither,   ByOk::Both,       ByOk::Neither,    7},
    SettingsField{Setting::Players,        SettingControl::TextBox,        u"players",    u"32",                       "maxplayers",      u"Введите число игроков!",                             ByOk::Both,      ByOk::Both,       ByOk::Both,       5},
    SettingsField{Setting::Hostname,       SettingControl::TextBox,        u"hostname",   u"Main",                     "hostname",        u"Введите имя хоста (локального сервера)!",            ByOk::Both,      ByOk::Both,       ByOk::Both,       4},
    SettingsField{Setting::Scripts,        SettingControl::TextBox,        u"scripts",    u"",                         "filterscripts",   u"",                                                   ByOk::Neither,   ByOk::Both,       ByOk::ButtonOnly, 1},
    SettingsField{Setting::Site,           SettingControl::TextBox,        u"site",       u"http://corvanel.example.org", "weburl",       u"Введите адрес сайта!",                               ByOk::ButtonOnly, ByOk::ButtonOnly, ByOk::ButtonOnly, 3},
    SettingsField{Setting::Rcon,           SettingControl::TextBox,        u"rcon",       u"xslbfx ucxzs ruvhskau",    "rcon_password",   u"Введите rcon пароль админа!",                        ByOk::ButtonOnly, ByOk::Both,      ByOk::ButtonOnly, 2},
    SettingsField{Setting::Npc,            SettingControl::TextBox,        u"npc",        u"10",                       "maxnpc",          u"Введите количество ботов на Вашем сервере!",         ByOk::Both,      ByOk::Both,       ByOk::Both,       8},
    SettingsField{Setting::OnfootRate,     SettingControl::TextBox,        u"or",         u"40",                       "onfoot_rate",     u"Введите параметр onfoot_rate!",                      ByOk::Both,      ByOk::Both,       ByOk::Both,       9},
    SettingsField{Setting::IncarRate,      SettingControl::TextBox,        u"ir",         u"40",                       "incar_rate",      u"Введите параметр incar_rate!",                       ByOk::Both,      ByOk::Both,       ByOk::Both,       10},
    SettingsField{Setting::WeaponRate,     SettingControl::TextBox,        u"wr",         u"40",                       "weapon_rate",     u"Введите параметр weapon_rate!",                      ByOk::Both,      ByOk::Both,       ByOk::Both,       11},
    SettingsField{Setting::StreamDistance, SettingControl::TextBox,        u"sd",         u"300",                      "stream_distance", u"Введите параметр stream_distance!",                  ByOk::Both,      ByOk::Both,       ByOk::Both,       12},
    SettingsField{Setting::StreamRate,     SettingControl::TextBox,        u"sr",         u"500",                      "stream_rate",     u"Введите параметр stream_rate!",                      ByOk::Both,      ByOk::Both,       ByOk::Both,       13},
    SettingsField{Setting::StartOption,    SettingControl::StartOption,    u"chk1",       u"1",                        "",                u"",                                                   ByOk::Neither,   ByOk::Neither,    ByOk::Neither,    6},
};
// clang-format on

inline constexpr std::size_t kSettingCount = kSettingsFields.size();

// Each row sits at its setting's place, so a field is found without a search and a row
// missing or out of place does not compile.
constexpr bool rowsFollowTheSettings() {
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (kSettingsFields[i].setting != static_cast<Setting>(i)) return false;
    }
    return true;
}
static_assert(rowsFollowTheSettings() && kSettingCount == std::size_t(Setting::StartOption) + 1);

constexpr const SettingsField& settingsField(Setting setting) {
    return kSettingsFields[static_cast<std::size_t>(setting)];
}

// Whether a run of OK by its button (or by the menu) does what `by` says.
constexpr bool appliesTo(ByOk by, bool byButton) {
    return by == ByOk::Both || (by == ByOk::ButtonOnly && byButton);
}

inline QString qstring(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
inline QString valueNameOf(Setting setting) { return qstring(settingsField(setting).valueName); }
inline QString defaultTextOf(Setting setting) {
    return qstring(settingsField(setting).defaultText);
}

// The two connection types, in the order of the choice's items.
inline const QString kLocalNetwork = QStringLiteral("Локальная сеть");
inline const QString kInternet = QStringLiteral("Интернет");

// The program's own web page: the site field's default.
inline const QString kDefaultSite = defaultTextOf(Setting::Site);

// Besides the fields: the program folder, stored at every start and read by nothing.
inline const QString kInstallPathValue = QStringLiteral("InstallPath");

}  // namespace corvanel
