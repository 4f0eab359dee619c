#include "form_fonts.h"

#include <QComboBox>
#include <QFontDatabase>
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

// The faces in the order of preference, reduced to the first one installed. Handing Qt the
// whole list would have it look up the missing faces, and the fallbacks of each, for every
// font of the form before it settles on the same face; the fonts cannot change while the
// program runs, so the choice is made once.
QStringList installedFamilies(FormFace face) {
    // Qt's own list of installed families: asking about each face by name would have
    // fontconfig substitute a look-alike for a missing one (Arial's stand-in for Arial).
    static const auto firstInstalled = [](QStringList families) {
        static const QStringList installed = QFontDatabase::families();
        for (const QString& family : families) {
            if (installed.contains(family, Qt::CaseInsensitive)) return QStringList{family};
        }
        return families;  // none installed: Qt's own matching picks a sans-serif
    };
    static const QStringList msSansSerif =
        firstInstalled({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed"),
                        QStringLiteral("DejaVu Sans")});
    static const QStringList arial =
        firstInstalled({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    return face == FormFace::MsSansSerif ? msSansSerif : arial;
}

}  // namespace

QFont formFont(FormFace face, qreal points, bool bold, bool italic) {
    QFont font;
    font.setFamilies(installedFamilies(face));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void applyMainWindowFonts(Ui::Form1& ui) {
    // The controls with fonts of their own come first: when the form's bold font then
    // spreads to its children, it finds their fonts complete and leaves them alone, where
    // the other order would lay each of them out twice, once in a font it then loses.
    QWidget* form = ui.centralwidget;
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

    form->setFont(formFont(FormFace::MsSansSerif, 8.25, true));
}

void applyAboutBoxFonts(QWidget& box, Ui::Form3& ui) {
    box.setFont(formFont(FormFace::MsSansSerif, 8.25, false));
    ui.Label1->setFont(formFont(FormFace::Arial, 12, true, true));
}

}  // namespace corvanel
