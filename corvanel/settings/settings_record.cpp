/*
 * Maps each text-box setting to its value name in the settings store, the line-edit member of
 * Form1 that shows it, and its default text. Lookups go by value name.
 */
#include "settings_record.h"

#include <algorithm>
#include <stdexcept>

#include "ui_Form1.h"

namespace corvanel {

const std::array<TextField, 11>& textFields() {
    // Built once on the first call as a function-local static, so the returned reference stays
    // valid for the rest of the run.
    static const std::array<TextField, 11> fields{{
        {QStringLiteral("hostname"), &Ui::Form1::Text1, QStringLiteral("Main")},
        {QStringLiteral("players"), &Ui::Form1::Text2, QStringLiteral("32")},
        {QStringLiteral("site"), &Ui::Form1::Text4, kDefaultSite},
        {QStringLiteral("rcon"), &Ui::Form1::Text5, QStringLiteral("xslbfx ucxzs ruvhskau")},
        {QStringLiteral("scripts"), &Ui::Form1::Text6, QString()},
        {QStringLiteral("npc"), &Ui::Form1::Text7, QStringLiteral("10")},
        {QStringLiteral("or"), &Ui::Form1::Text8, QStringLiteral("40")},
        {QStringLiteral("ir"), &Ui::Form1::Text9, QStringLiteral("40")},
        {QStringLiteral("wr"), &Ui::Form1::Text10, QStringLiteral("40")},
        {QStringLiteral("sd"), &Ui::Form1::Text11, QStringLiteral("300")},
        {QStringLiteral("sr"), &Ui::Form1::Text12, QStringLiteral("500")},
    }};
    return fields;
}

const TextField& textField(const QString& valueName) {
    const auto& fields = textFields();
    const auto it = std::find_if(fields.begin(), fields.end(),
                                 [&](const TextField& f) { return f.valueName == valueName; });
    // A name not in the table is treated as a programming error and throws, rather than returning
    // a fallback row.
    if (it == fields.end()) throw std::logic_error("unknown settings field");
    return *it;
}

}  // namespace corvanel
