#include "form_fonts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui_Form1.h"
#include "ui_Form3.h"

namespace corvanel {
namespace {

template <typename Control>
void setFontOfEvery(QWidget* parent, const QFont& font) {
    for (Control* control : parent->findChildren<Control*>()) control->setFont(font);
}

}  // namespace

QFont formFont(FormFace face, qreal points, bool bold, bool italic) {
    QFont font;
    if (face == FormFace::MsSansSerif) {
        font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed"),
                          QStringLiteral("DejaVu Sans")});
    } else {
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void apply_main_window_fonts(Ui::Form1& ui) {
    QWidget* form = ui.centralwidget;
    form->setFont(formFont(FormFace::MsSansSerif, 8.25, true));

    const QFont regular = formFont(FormFace::MsSansSerif, 8.25, false);
    setFontOfEvery<QLineEdit>(form, regular);
    setFontOfEvery<QPlainTextEdit>(form, regular);
    setFontOfEvery<QListView>(form, regular);
    setFontOfEvery<QComboBox>(form, regular);
    setFontOfEvery<QPushButton>(form, regular);

    ui.Label1->setFont(formFont(FormFace::Arial, 11.25, true, true));
    ui.Label7->setFont(formFont(FormFace::Arial, 9.75, true, true));
    ui.Label8->setFont(formFont(FormFace::Arial, 9.75, true, true));
    ui.Label6->setFont(formFont(FormFace::MsSansSerif, 9.75, true));
    ui.Label9->setFont(formFont(FormFace::MsSansSerif, 9.75, true));
}

void apply_about_box_fonts(QWidget& box, Ui::Form3& ui) {
    box.setFont(formFont(FormFace::MsSansSerif, 8.25, false));
    ui.Label1->setFont(formFont(FormFace::Arial, 12, true, true));
}

}  // namespace corvanel
