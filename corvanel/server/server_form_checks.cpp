/*
 * Validates the OK form in three separate steps, each returning the first failing warning or
 * nothing: blank required fields, the player count's range, and text that cannot be written into
 * server.cfg as typed. Both field checks walk kSettingsFields in order and ask appliesTo whether a
 * field matters for the command variant. Only the Full variant is treated as the button's.
 */
#include "server_form_checks.h"

#include "corvanel/common/field_text.h"
#include "corvanel/common/main_form.h"
#include "corvanel/settings/settings_record.h"

namespace corvanel {
namespace {

constexpr qint16 kFewestPlayers = 32;
constexpr qint16 kMostPlayers = 100;

bool byButton(CommandVariant variant) { return variant == CommandVariant::Full; }

}  // namespace

std::optional<QString> emptyFieldRefusal(const MainForm& form, const QString& modeName,
                                         CommandVariant variant) {
    // The mode choice is checked before any field, so an empty mode name hides empty fields.
    if (modeName.isEmpty()) return QStringLiteral("Выберите мод из списка!");
    for (const SettingsField& field : kSettingsFields) {
        if (!appliesTo(field.required, byButton(variant))) continue;
        // Only the first empty field is named, so filling it may reveal the next one.
        if (form.settingText(field.setting).isEmpty()) return qstring(field.emptyWarning);
    }
    return std::nullopt;
}

std::optional<QString> playerRangeRefusal(qint16 players) {
    // Example: 31 gives the lower-bound warning and 101 the upper one, while 32 and 100 pass.
    if (players < kFewestPlayers) return QStringLiteral("Введите число игроков, не меньше 32!");
    if (players > kMostPlayers) return QStringLiteral("Введите число игроков, не больше 100!");
    return std::nullopt;
}

std::optional<QString> writtenTextRefusal(const MainForm& form, const QString& modeName,
                                          CommandVariant variant) {
    // A fault in the mode name is reported before any field's fault.
    if (const auto fault = fieldTextFault(modeName)) {
        return QStringLiteral("Название мода %1!").arg(*fault);
    }
    for (const SettingsField& field : kSettingsFields) {
        // The connection type's line carries the lan flag, a number, not the text.
        if (field.control != SettingControl::TextBox ||
            !appliesTo(field.written, byButton(variant))) {
            continue;
        }
        if (const auto fault = fieldTextFault(form.settingText(field.setting))) {
            return fieldTextRefusal(form.settingName(field.setting), *fault);
        }
    }
    return std::nullopt;
}

QString playerCountNotNumberMessage() {
    return QStringLiteral("Число игроков должно быть числом от 32 до 100!");
}

}  // namespace corvanel
