#include "server_form_checks.h"

#include <QLineEdit>

#include <vector>

#include "corvanel/common/field_text.h"
#include "ui_Form1.h"

namespace corvanel {
namespace {

constexpr qint16 kFewestPlayers = 32;
constexpr qint16 kMostPlayers = 100;

struct RequiredBox {
    QLineEdit* Ui::Form1::*edit;
    const char16_t* message;
    bool testedByMenu;
};

// Tests 2 to 11 in their order; test 1, the mode, comes before them.
const RequiredBox kRequiredBoxes[] = {
    {&Ui::Form1::Text2, u"Введите число игроков!", true},
    {&Ui::Form1::Text1, u"Введите имя хоста (локального сервера)!", true},
    {&Ui::Form1::Text4, u"Введите адрес сайта!", false},
    {&Ui::Form1::Text5, u"Введите rcon пароль админа!", false},
    {&Ui::Form1::Text7, u"Введите количество ботов на Вашем сервере!", true},
    {&Ui::Form1::Text8, u"Введите параметр onfoot_rate!", true},
    {&Ui::Form1::Text9, u"Введите параметр incar_rate!", true},
    {&Ui::Form1::Text10, u"Введите параметр weapon_rate!", true},
    {&Ui::Form1::Text11, u"Введите параметр stream_distance!", true},
    {&Ui::Form1::Text12, u"Введите параметр stream_rate!", true},
};

// The boxes whose text goes into `server.cfg`, in the order of its lines; `weburl` (Text4)
// only in the full variant.
std::vector<QLineEdit*> writtenBoxes(const Ui::Form1& ui, CommandVariant variant) {
    std::vector<QLineEdit*> boxes{ui.Text2, ui.Text1, ui.Text6};
    if (variant == CommandVariant::Full) boxes.push_back(ui.Text4);
    for (QLineEdit* box :
         {ui.Text5, ui.Text7, ui.Text8, ui.Text9, ui.Text10, ui.Text11, ui.Text12}) {
        boxes.push_back(box);
    }
    return boxes;
}

}  // namespace

std::optional<QString> emptyFieldRefusal(const Ui::Form1& ui, const QString& modeName,
                                         CommandVariant variant) {
    if (modeName.isEmpty()) return QStringLiteral("Выберите мод из списка!");
    for (const RequiredBox& box : kRequiredBoxes) {
        if (variant == CommandVariant::Menu && !box.testedByMenu) continue;
        if ((ui.*box.edit)->text().isEmpty()) return QString::fromUtf16(box.message);
    }
    return std::nullopt;
}

std::optional<QString> playerRangeRefusal(qint16 players) {
    if (players < kFewestPlayers) return QStringLiteral("Введите число игроков, не меньше 32!");
    if (players > kMostPlayers) return QStringLiteral("Введите число игроков, не больше 100!");
    return std::nullopt;
}

std::optional<QString> writtenTextRefusal(const Ui::Form1& ui, const QString& modeName,
                                          CommandVariant variant) {
    if (const auto fault = fieldTextFault(modeName)) {
        return QStringLiteral("Название мода %1!").arg(*fault);
    }
    for (const QLineEdit* box : writtenBoxes(ui, variant)) {
        // The box's own name, as the form and screen readers show it.
        if (const auto fault = fieldTextFault(box->text())) {
            return fieldTextRefusal(box->accessibleName(), *fault);
        }
    }
    return std::nullopt;
}

QString playerCountNotNumberMessage() {
    return QStringLiteral("Число игроков должно быть числом от 32 до 100!");
}

}  // namespace corvanel
