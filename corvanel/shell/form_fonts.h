#pragma once
// The fonts of the mode manager's forms. The forms were laid out for MS Sans Serif and
// Arial at fractional point sizes (8.25, 9.75, 11.25, 12 pt: 11, 13, 15, 16 pixels at
// 96 dpi), which a .ui file cannot hold, so they are set here. Where those faces are
// missing, a sans-serif with Cyrillic letters of the same size and weight stands in: the
// narrow DejaVu Sans Condensed first, since the labels were sized for the narrow MS Sans
// Serif. Other display scales are Qt's high-DPI scaling: points and pixels grow together.

#include <QFont>

namespace Ui {
class Form1;
class Form3;
}  // namespace Ui

namespace corvanel {

enum class FormFace { MsSansSerif, Arial };

QFont formFont(FormFace face, qreal points, bool bold, bool italic = false);

// Form1: 8.25 pt bold by default, regular in the text boxes, list, combo box and buttons,
// and the labels with fonts of their own.
void applyMainWindowFonts(Ui::Form1& ui);

// Form3: 8.25 pt regular, its title Arial 12 pt bold italic.
void applyAboutBoxFonts(QWidget& box, Ui::Form3& ui);

}  // namespace corvanel
