#pragma once
// The fonts of the mode manager's forms. The forms were laid out for MS Sans Serif and
// Arial at fractional point sizes (8.25, 9.75, 11.25, 12 pt: 11, 13, 15, 16 pixels at
// 96 dpi), which a .ui file cannot hold, so they are set here. Where those faces are
// missing, a sans-serif with Cyrillic letters of the same size and weight stands in: the
// narrow DejaVu Sans Condensed first, since the labels were sized for the narrow MS Sans
// Serif. Other display scales are Qt's high-DPI scaling: points and pixels grow together.

#include <QFont>

class QLabel;
class QWidget;

namespace corvanel {

class MainForm;

enum class FormFace { MsSansSerif, Arial };

QFont formFont(FormFace face, qreal points, bool bold, bool italic = false);

// The main window: 8.25 pt bold by default, regular in the text boxes, list, choice and
// buttons, and the captions with fonts of their own.
void applyMainWindowFonts(MainForm& form);

// The about box: 8.25 pt regular, its title (the program's name) Arial 12 pt bold italic.
void applyAboutBoxFonts(QWidget& box, QLabel& title);

}  // namespace corvanel
