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
#include "tests/support/main_form_controls.h"

using namespace corvanel;

namespace {

class ShellLayoutTest : public testsupport::CorvanelTest {
protected:
    // Every test starts with a default server folder and the window shown, so layout and fonts
    // have been resolved.
    ShellLayoutTest() {
        makeServerFolder();
        window().show();
    }
    MainForm& form() { return window().form(); }
};

TEST_F(ShellLayoutTest, FontsAreTheFormsSizesAndWeightsInACyrillicSansSerif) {
    // Pixel sizes at 96 dpi: 8.25 pt is 11 px, 9.75 pt 13 px, 11.25 pt 15 px.
    const struct {
        QWidget* widget;
        int pixels;
        bool bold;
        bool italic;
    } fonts[] = {
        {form().settingCaption(Setting::Hostname), 11, true, false},
        {form().modeCountLabel(), 11, true, false},
        {form().startOptionBox(), 11, true, false},
        {form().installGroup(), 11, true, false},
        {form().settingBox(Setting::Hostname), 11, false, false},
        {form().settingBox(Setting::Rcon), 11, false, false},
        {form().descriptionView(), 11, false, false},
        {form().modeList(), 11, false, false},
        {form().connectionTypeBox(), 11, false, false},
        {form().button(MainCommand::Apply), 11, false, false},
        {form().button(MainCommand::ChooseModeFile), 11, false, false},
        {form().instructionLabel(), 15, true, true},
        {form().listHeading(), 13, true, true},
        {form().descriptionHeading(), 13, true, true},
        {form().footerLabel(), 13, true, false},
        {form().footerShadow(), 13, true, false},
    };
    // QFontInfo reports the font actually matched rather than the one requested, so the checks
    // hold for whatever face the system supplies.
    for (const auto& expected : fonts) {
        SCOPED_TRACE(expected.widget->objectName().toStdString());
        const QFontInfo font(expected.widget->font());
        EXPECT_EQ(font.pixelSize(), expected.pixels);
        EXPECT_EQ(font.bold(), expected.bold);
        EXPECT_EQ(font.italic(), expected.italic);
        // The matched family must support Cyrillic, because the window's captions are Russian.
        EXPECT_TRUE(QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Cyrillic))
            << font.family().toStdString();
    }
}

TEST_F(ShellLayoutTest, FacesAreTheFirstInstalledOfTheFormsChoices) {
    // The same faces Qt's matching would settle on for the whole list of choices; the menu
    // bar keeps the desktop's font.
    const QStringList installed = QFontDatabase::families();
    // Matches the installed families without regard to case; returns an empty QString when none of
    // the choices is installed.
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
    // Without any installed choice the comparisons below would have nothing to compare with, so
    // the test stops here.
    ASSERT_FALSE(msSansSerif.isEmpty());
    ASSERT_FALSE(arial.isEmpty());
    const struct {
        QWidget* widget;
        QString family;
    } faces[] = {
        {form().settingCaption(Setting::Hostname), msSansSerif},
        {form().settingBox(Setting::Hostname), msSansSerif},
        {form().modeList(), msSansSerif},
        {form().footerLabel(), msSansSerif},
        {form().button(MainCommand::Apply), msSansSerif},
        {form().instructionLabel(), arial},
        {form().listHeading(), arial},
    };
    for (const auto& expected : faces) {
        SCOPED_TRACE(expected.widget->objectName().toStdString());
        EXPECT_EQ(QFontInfo(expected.widget->font()).family(), expected.family);
    }
    // The menu bar's font equals the application default for that widget class, so the form sets
    // no font of its own there.
    EXPECT_EQ(window().menuBar()->font(), QApplication::font(window().menuBar()));
}

TEST_F(ShellLayoutTest, ColoursSetTheControlsApart) {
    // The shared grey (224, 224, 224) covers the form area, buttons and group boxes.
    const QColor grey(224, 224, 224);
    const struct {
        QWidget* widget;
        QPalette::ColorRole role;
        QColor colour;
    } colours[] = {
        {form().formArea(), QPalette::Window, grey},
        {form().button(MainCommand::RefreshList), QPalette::Button, grey},
        {form().button(MainCommand::ChooseModeFile), QPalette::Button, grey},
        {form().installGroup(), QPalette::Window, grey},
        {form().startOptionBox(), QPalette::Window, grey},
        {form().modeCountLabel(), QPalette::WindowText, Qt::blue},
        {form().settingCaption(Setting::Scripts), QPalette::Window, Qt::cyan},
        {form().settingCaption(Setting::Rcon), QPalette::Window, {255, 192, 192}},
        {form().startOptionBox(), QPalette::WindowText, {0, 128, 0}},
        {form().footerLabel(), QPalette::WindowText, {255, 128, 0}},
        {form().footerShadow(), QPalette::WindowText, Qt::black},
    };
    for (const auto& expected : colours) {
        SCOPED_TRACE(expected.widget->objectName().toStdString());
        // Only the Active colour group is checked.
        EXPECT_EQ(expected.widget->palette().color(QPalette::Active, expected.role),
                  expected.colour);
    }
    // Without autoFillBackground a widget does not paint its Window colour, so the grey and the
    // caption backgrounds would not show.
    EXPECT_TRUE(form().formArea()->autoFillBackground());
    EXPECT_TRUE(form().settingCaption(Setting::Scripts)->autoFillBackground());
    EXPECT_TRUE(form().settingCaption(Setting::Rcon)->autoFillBackground());
}

TEST_F(ShellLayoutTest, TheWindowHasItsSizeShadowedFooterMaskedPasswordAndIcon) {
    EXPECT_EQ(form().formArea()->size(), QSize(658, 531));
    EXPECT_EQ(form().settingBox(Setting::Site)->size(), QSize(137, 19));

    // The shadow lies one pixel right of and below the line, beneath it.
    EXPECT_EQ(form().footerShadow()->geometry(), form().footerLabel()->geometry().translated(1, 1));
    // The order of children() is the stacking order, painted first to last, so a lower index puts
    // the shadow underneath the line.
    const QObjectList stack = form().formArea()->children();
    EXPECT_LT(stack.indexOf(form().footerShadow()), stack.indexOf(form().footerLabel()));
    EXPECT_EQ(form().footerShadow()->text(), form().footerLabel()->text());

    EXPECT_EQ(form().settingBox(Setting::Rcon)->echoMode(), QLineEdit::Password);
    // The password character comes from the style; initFrom fills the option from the Rcon box, so
    // the hint is asked for that widget.
    QStyleOptionFrame option;
    option.initFrom(form().settingBox(Setting::Rcon));
    EXPECT_EQ(form()
                  .settingBox(Setting::Rcon)
                  ->style()
                  ->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option,
                              form().settingBox(Setting::Rcon)),
              '*');

    // The window icon must offer a 32×32 image among its sizes.
    EXPECT_TRUE(window().windowIcon().availableSizes().contains(QSize(32, 32)));
}

// The fixed-size windows have the frame of a fixed dialog: no maximise button (it could do
// nothing); the main window keeps its minimise button, the two dialogs have none.
TEST_F(ShellLayoutTest, FixedWindowsHaveNoMaximiseButton) {
    // Built directly rather than through the menu, so no modal loop is needed just to read the
    // window flags.
    DescriptionEditor editor(*services, &window());
    AboutBox about(&window(), *services, *window().findChild<MainWindowTray*>());
    const struct {
        QWidget* window;
        bool minimise;
    } windows[] = {{&window(), true}, {&editor, false}, {&about, false}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window->metaObject()->className());
        const Qt::WindowFlags flags = w.window->windowFlags();
        // CustomizeWindowHint turns off the default title-bar buttons, so only the hints checked
        // below appear.
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), w.minimise);
        // Equal minimum and maximum sizes make the window fixed in size.
        EXPECT_EQ(w.window->minimumSize(), w.window->maximumSize());
    }
    EXPECT_EQ(editor.windowType(), Qt::Dialog);
    EXPECT_EQ(about.windowType(), Qt::Dialog);
}

}  // namespace
