// The final look of the main window: its size, the fonts and colours that set controls
// apart, the shadowed footer line, the masked password and the window's icon.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOption>

#include "corvanel/catalogue/description_editor.h"
#include "corvanel/shell/about_box.h"
#include "corvanel/shell/tray_icon.h"
#include "tests/support/corvanel_fixture.h"
#include "ui_Form1.h"

using namespace corvanel;

namespace {

class ShellLayoutTest : public testsupport::CorvanelTest {
protected:
    ShellLayoutTest() {
        makeServerFolder();
        window().show();
    }
    Ui::Form1& ui() { return window().ui(); }
};

TEST_F(ShellLayoutTest, FontsAreTheFormsSizesAndWeightsInACyrillicSansSerif) {
    // Pixel sizes at 96 dpi: 8.25 pt is 11 px, 9.75 pt 13 px, 11.25 pt 15 px.
    const struct {
        QWidget* widget;
        int pixels;
        bool bold;
        bool italic;
    } fonts[] = {
        {ui().Label2, 11, true, false},    {ui().Label4, 11, true, false},
        {ui().Check1, 11, true, false},    {ui().Frame1, 11, true, false},
        {ui().Text1, 11, false, false},    {ui().Text5, 11, false, false},
        {ui().Text3, 11, false, false},    {ui().List1, 11, false, false},
        {ui().Combo1, 11, false, false},   {ui().Command2, 11, false, false},
        {ui().Command6, 11, false, false}, {ui().Label1, 15, true, true},
        {ui().Label7, 13, true, true},     {ui().Label8, 13, true, true},
        {ui().Label6, 13, true, false},    {ui().Label9, 13, true, false},
    };
    for (const auto& expected : fonts) {
        SCOPED_TRACE(expected.widget->objectName().toStdString());
        const QFontInfo font(expected.widget->font());
        EXPECT_EQ(font.pixelSize(), expected.pixels);
        EXPECT_EQ(font.bold(), expected.bold);
        EXPECT_EQ(font.italic(), expected.italic);
        EXPECT_TRUE(QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Cyrillic))
            << font.family().toStdString();
    }
}

TEST_F(ShellLayoutTest, FacesAreTheFirstInstalledOfTheFormsChoices) {
    // The same faces Qt's matching would settle on for the whole list of choices; the menu
    // bar keeps the desktop's font.
    const QStringList installed = QFontDatabase::families();
    const auto firstInstalled = [&](const QStringList& choices) {
        for (const QString& family : choices) {
            if (installed.contains(family, Qt::CaseInsensitive)) return family;
        }
        return QString();
    };
    const QString msSansSerif =
        firstInstalled({"MS Sans Serif", "DejaVu Sans Condensed", "DejaVu Sans"});
    const QString arial =
        firstInstalled({"Arial", "Liberation Sans", "Nimbus Sans", "DejaVu Sans"});
    ASSERT_FALSE(msSansSerif.isEmpty());
    ASSERT_FALSE(arial.isEmpty());
    const struct {
        QWidget* widget;
        QString family;
    } faces[] = {
        {ui().Label2, msSansSerif}, {ui().Text1, msSansSerif},    {ui().List1, msSansSerif},
        {ui().Label6, msSansSerif}, {ui().Command2, msSansSerif}, {ui().Label1, arial},
        {ui().Label7, arial},
    };
    for (const auto& expected : faces) {
        SCOPED_TRACE(expected.widget->objectName().toStdString());
        EXPECT_EQ(QFontInfo(expected.widget->font()).family(), expected.family);
    }
    EXPECT_EQ(window().menuBar()->font(), QApplication::font(window().menuBar()));
}

TEST_F(ShellLayoutTest, ColoursSetTheControlsApart) {
    const QColor grey(224, 224, 224);
    const struct {
        QWidget* widget;
        QPalette::ColorRole role;
        QColor colour;
    } colours[] = {
        {ui().centralwidget, QPalette::Window, grey},
        {ui().Command1, QPalette::Button, grey},
        {ui().Command6, QPalette::Button, grey},
        {ui().Frame1, QPalette::Window, grey},
        {ui().Check1, QPalette::Window, grey},
        {ui().Label4, QPalette::WindowText, Qt::blue},
        {ui().Label15, QPalette::Window, Qt::cyan},
        {ui().Label14, QPalette::Window, {255, 192, 192}},
        {ui().Check1, QPalette::WindowText, {0, 128, 0}},
        {ui().Label6, QPalette::WindowText, {255, 128, 0}},
        {ui().Label9, QPalette::WindowText, Qt::black},
    };
    for (const auto& expected : colours) {
        SCOPED_TRACE(expected.widget->objectName().toStdString());
        EXPECT_EQ(expected.widget->palette().color(QPalette::Active, expected.role),
                  expected.colour);
    }
    EXPECT_TRUE(ui().centralwidget->autoFillBackground());
    EXPECT_TRUE(ui().Label15->autoFillBackground());
    EXPECT_TRUE(ui().Label14->autoFillBackground());
}

TEST_F(ShellLayoutTest, TheWindowHasItsSizeShadowedFooterMaskedPasswordAndIcon) {
    EXPECT_EQ(ui().centralwidget->size(), QSize(658, 531));
    EXPECT_EQ(ui().Text4->size(), QSize(137, 19));

    // The shadow lies one pixel right of and below the line, beneath it.
    EXPECT_EQ(ui().Label9->geometry(), ui().Label6->geometry().translated(1, 1));
    const QObjectList stack = ui().centralwidget->children();
    EXPECT_LT(stack.indexOf(ui().Label9), stack.indexOf(ui().Label6));
    EXPECT_EQ(ui().Label9->text(), ui().Label6->text());

    EXPECT_EQ(ui().Text5->echoMode(), QLineEdit::Password);
    QStyleOptionFrame option;
    option.initFrom(ui().Text5);
    EXPECT_EQ(
        ui().Text5->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, ui().Text5),
        '*');

    EXPECT_TRUE(window().windowIcon().availableSizes().contains(QSize(32, 32)));
}

// The fixed-size windows have the frame of a fixed dialog: no maximise button (it could do
// nothing); the main window keeps its minimise button, the two dialogs have none.
TEST_F(ShellLayoutTest, FixedWindowsHaveNoMaximiseButton) {
    DescriptionEditor editor(*services, &window());
    AboutBox about(&window(), *services, *window().findChild<MainWindowTray*>());
    const struct {
        QWidget* window;
        bool minimise;
    } windows[] = {{&window(), true}, {&editor, false}, {&about, false}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window->metaObject()->className());
        const Qt::WindowFlags flags = w.window->windowFlags();
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), w.minimise);
        EXPECT_EQ(w.window->minimumSize(), w.window->maximumSize());
    }
    EXPECT_EQ(editor.windowType(), Qt::Dialog);
    EXPECT_EQ(about.windowType(), Qt::Dialog);
}

}  // namespace
