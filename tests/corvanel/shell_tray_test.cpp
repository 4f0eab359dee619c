// The main window's trip to the tray and back: the icon's tip, the mouse actions on the icon
// that bring the window back, the taskbar on a desktop without a tray, and the icon's
// removal when the window unloads.

#include <QCoreApplication>
#include <QPushButton>
#include <QSystemTrayIcon>

#include <string>

#include "corvanel/catalogue/mode_list_box.h"
#include "corvanel/shell/tray_icon.h"
#include "platform/qt/ansi_codepage.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/main_form_controls.h"

using namespace corvanel;

namespace {

class ShellTrayTest : public testsupport::CorvanelTest {
protected:
    // The window shown with these modes listed, on a desktop that has (or lacks) a tray.
    void showWindow(const QStringList& modes, bool trayAvailable = true) {
        std::string modeList = "Список модов\r\n";
        for (const QString& mode : modes) modeList += platform::toAnsiString(mode) + "\r\n";
        makeServerFolder(modeList);
        window().show();
        tray().setAvailabilityCheck([trayAvailable] { return trayAvailable; });
    }

    MainWindowTray& tray() { return *window().findChild<MainWindowTray*>(); }
    MainForm& form() { return window().form(); }

    // A mouse action on the icon, as the platform reports it; its handling is queued.
    void actOnIcon(QSystemTrayIcon::ActivationReason reason) {
        emit tray().icon().activated(reason);
        QCoreApplication::processEvents();
    }

    bool inTray() { return window().isHidden() && tray().icon().isVisible(); }
    bool shownWithoutIcon() { return window().isVisible() && !tray().icon().isVisible(); }
};

TEST_F(ShellTrayTest, TheTipNamesTheChosenModeAndIsCutAt64Characters) {
    // "CORVANEL v4.3 - мод: ''" is 23 characters: a name of 39 fills the tip exactly.
    const QString prefix = QStringLiteral("CORVANEL v4.3 - мод: ''");
    const QString fits = QString(39, QLatin1Char('x'));
    const QString oneOver = QString(40, QChar(0x0436));  // "жжж...": cut by characters
    const QString long70 = QString(70, QLatin1Char('y'));
    struct Case {
        const char* what;
        QString selected;  // empty: nothing selected
        QString tip;
    } cases[] = {
        {"no mode", QString(), QStringLiteral("CORVANEL v4.3 - мод не выбран!")},
        {"a mode", QStringLiteral("free_roam"), prefix + QStringLiteral("free_roam''")},
        {"exactly 64", fits, prefix + fits + QStringLiteral("''")},
        {"65 cut to 64", oneOver, prefix + oneOver + QStringLiteral("'")},
        {"far too long", long70, prefix + long70.left(41)},
    };
    const QStringList modes{QStringLiteral("free_roam"), fits, oneOver, long70};
    showWindow(modes);
    auto rowOf = [&](const QString& name) { return static_cast<int>(modes.indexOf(name)); };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form().modeList()->clearSelection();
        if (!c.selected.isEmpty()) form().modeList()->setCurrentRow(rowOf(c.selected));
        form().button(MainCommand::MinimizeToTray)->click();
        ASSERT_TRUE(inTray());
        EXPECT_EQ(tray().icon().toolTip(), c.tip);
        EXPECT_LE(tray().icon().toolTip().size(), 64);
        EXPECT_FALSE(tray().icon().icon().isNull());
        actOnIcon(QSystemTrayIcon::Trigger);
    }
}

TEST_F(ShellTrayTest, OnlyALeftPressOrARightClickOnTheIconRestoresTheWindow) {
    showWindow({QStringLiteral("dm")});
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        const char* what;
        bool restores;
    } actions[] = {
        {QSystemTrayIcon::Trigger, "left press", true},
        {QSystemTrayIcon::Context, "right click", true},
        {QSystemTrayIcon::DoubleClick, "double click", false},
        {QSystemTrayIcon::MiddleClick, "middle click", false},
        {QSystemTrayIcon::Unknown, "anything else", false},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.what);
        if (!inTray()) form().menuCommand(MainCommand::MinimizeToTray)->trigger();
        ASSERT_TRUE(inTray());
        actOnIcon(action.reason);
        EXPECT_EQ(shownWithoutIcon(), action.restores);
        EXPECT_EQ(inTray(), !action.restores);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ShellTrayTest, WithoutATrayTheWindowIsMinimisedToTheTaskbar) {
    showWindow({QStringLiteral("dm")}, /*trayAvailable=*/false);
    form().button(MainCommand::MinimizeToTray)->click();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().isMinimized());
    EXPECT_FALSE(tray().icon().isVisible());
}

TEST_F(ShellTrayTest, UnloadingTheWindowRemovesItsIcon) {
    showWindow({QStringLiteral("dm")});
    form().button(MainCommand::MinimizeToTray)->click();
    ASSERT_TRUE(inTray());
    window().close();  // the close box, or the exit button or menu command
    EXPECT_FALSE(tray().icon().isVisible());
    EXPECT_TRUE(window().isHidden());
}

}  // namespace
