// The about box (F4) with its web link and hover, and the help message (F1).

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "corvanel/catalogue/mode_list_box.h"
#include "corvanel/settings/settings_record.h"
#include "corvanel/shell/about_box.h"
#include "corvanel/shell/tray_icon.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/main_form_controls.h"

using namespace corvanel;

namespace {

// Sends a synthetic move with no button held, at a point in the widget's own coordinates.
// sendEvent delivers synchronously, so any hover reaction has already happened when it returns.
void moveOver(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// A press followed by a release at the centre makes one left click. The press lists LeftButton
// among the held buttons and the release lists none, as a real click would.
void clickOn(QWidget* widget) {
    const QPoint at = widget->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Records, as the main window hides, whether the about box was still shown.
class HideWatcher : public QObject {
public:
    // One entry per Hide event of the watched window, true when the box was visible at that
    // moment.
    std::vector<bool> boxShownAtHide;
    // Set by the test once the box exists; while it is null, each Hide records false.
    QWidget* box = nullptr;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false lets the event go on to the window, so the watcher changes nothing.
        if (event->type() == QEvent::Hide) boxShownAtHide.push_back(box && box->isVisible());
        return false;
    }
};

// Each test starts with a server folder whose mode list holds only dm, a shown main window, and a
// tray whose availability check always reports true.
class ShellAboutTest : public testsupport::CorvanelTest {
protected:
    ShellAboutTest() {
        makeServerFolder("Список модов\r\ndm\r\n");
        window().show();
        tray().setAvailabilityCheck([] { return true; });
    }

    // findChild returns the first MainWindowTray under the window.
    MainWindowTray& tray() { return *window().findChild<MainWindowTray*>(); }
    MainForm& form() { return window().form(); }

    // Opens the about box with `open` and runs `act` while it is open modally. A watchdog
    // closes whatever modal window is still open, so no test can hang on it.
    void whileAboutBoxOpen(const std::function<void()>& open,
                           const std::function<void(AboutBox&)>& act) {
        bool acted = false;
        bool timedOut = false;
        // A zero-delay timer fires only when an event loop runs, which here is the modal loop that
        // open() starts. If the active modal widget is not an AboutBox, act never runs and acted
        // stays false.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            acted = true;
            act(*box);
        });
        // After 5000 ms the watchdog closes whatever modal widget is active so that open()
        // returns; timedOut then fails the test instead of letting it hang.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        watchdog.start(5000);
        // open() blocks until the modal box closes, so the checks below see the state after
        // closing.
        open();
        EXPECT_TRUE(acted) << "the about box was not open modally";
        EXPECT_FALSE(timedOut) << "the about box stayed open";
        // No AboutBox may remain a child of the window once closed, so the next open builds a new
        // box.
        EXPECT_EQ(window().findChild<AboutBox*>(), nullptr) << "the box outlived its closing";
    }
};

TEST_F(ShellAboutTest, TheBoxShowsItsTextsModallyOneAtATimeAndOkClosesIt) {
    whileAboutBoxOpen([&] { form().menuCommand(MainCommand::About)->trigger(); },
                      [&](AboutBox& box) {
                          EXPECT_EQ(box.windowTitle(), "Информация");
                          EXPECT_EQ(box.size(), QSize(394, 121));
                          EXPECT_EQ(box.titleLabel()->text(), "CORVANEL v4.3a");
                          EXPECT_FALSE(box.creditLine()->text().isEmpty());
                          EXPECT_EQ(box.webLink()->text(), "Сайт - " + kDefaultSite);
                          EXPECT_EQ(box.webLink()->cursor().shape(), Qt::PointingHandCursor);
                          EXPECT_FALSE(box.webLink()->font().bold());
                          EXPECT_TRUE(box.isModal());
                          EXPECT_EQ(box.parentWidget(), &window());

                          // The menu command again while the box is open: no second box.
                          window().form().menuCommand(MainCommand::About)->trigger();
                          EXPECT_EQ(window().findChildren<AboutBox*>().size(), 1);

                          // OK closes the box, which ends the modal loop and lets open() return.
                          box.okButton()->click();
                      });
    EXPECT_TRUE(window().isVisible());
    // Closing with OK leaves the window shown, keeps the tray icon hidden and opens no page.
    EXPECT_FALSE(tray().icon().isVisible());
    EXPECT_TRUE(urlOpener.opened.empty());
}

TEST_F(ShellAboutTest, TheLinkClosesTheBoxThenGoesToTheTrayThenOpensThePage) {
    // The filter sees the main window's Hide event and records whether the box was still visible
    // then.
    HideWatcher watcher;
    window().installEventFilter(&watcher);
    bool inTrayWhenOpened = false;
    // whileOpening runs at the moment the page is requested, so it captures whether the window is
    // already hidden with the tray icon showing.
    urlOpener.whileOpening = [&](const QString&) {
        inTrayWhenOpened = window().isHidden() && tray().icon().isVisible();
    };
    // Selecting row 0 (dm) makes the tray tooltip name that mode, which is checked at the end.
    form().modeList()->setCurrentRow(0);

    whileAboutBoxOpen([&] { form().menuCommand(MainCommand::About)->trigger(); },
                      [&](AboutBox& box) {
                          watcher.box = &box;
                          clickOn(box.webLink());
                      });

    window().removeEventFilter(&watcher);
    // Exactly one Hide, seen with the box already hidden: the box closes before the window goes to
    // the tray.
    EXPECT_EQ(watcher.boxShownAtHide, std::vector<bool>{false}) << "the box closes first";
    EXPECT_EQ(urlOpener.opened, std::vector<QString>{kDefaultSite});
    EXPECT_TRUE(inTrayWhenOpened) << "the window is in the tray before the page opens";
    EXPECT_EQ(tray().icon().toolTip(), "CORVANEL v4.3 - мод: ''dm''");
}

TEST_F(ShellAboutTest, TheLinkIsBoldOnlyAfterThePointerWasOverIt) {
    // The moves run in order and each expected state depends on the ones before it. Bold starts
    // once the pointer has been over the link, stays over the title and OK, and ends over the
    // background or the credit line.
    whileAboutBoxOpen([&] { form().menuCommand(MainCommand::About)->trigger(); },
                      [&](AboutBox& box) {
                          QLabel* const link = box.webLink();
                          const struct {
                              const char* over;
                              QWidget* widget;
                              QPoint at;
                              bool bold;
                          } moves[] = {
                              {"the link", link, {5, 5}, true},
                              {"the title", box.titleLabel(), {5, 5}, true},
                              {"OK", box.okButton(), {5, 5}, true},
                              {"the background", &box, {2, 118}, false},
                              {"the link again", link, {30, 8}, true},
                              {"the credit line", box.creditLine(), {5, 5}, false},
                          };
                          for (const auto& move : moves) {
                              SCOPED_TRACE(move.over);
                              moveOver(move.widget, move.at);
                              EXPECT_EQ(link->font().bold(), move.bold);
                          }
                          // The link is left bold before closing, so the second box shows that a
                          // new box does not take over that state.
                          moveOver(link, {5, 5});
                          box.close();
                      });
    // A new box starts with the link not bold.
    whileAboutBoxOpen([&] { form().menuCommand(MainCommand::About)->trigger(); },
                      [&](AboutBox& box) {
                          EXPECT_FALSE(box.webLink()->font().bold());
                          box.close();
                      });
}

// Help shows one information message and leaves the window shown.
TEST_F(ShellAboutTest, HelpSendsTheUserToTheAuthor) {
    form().menuCommand(MainCommand::Help)->trigger();
    // ASSERT stops the test before shown[0] could be read from an empty list.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "CORVANEL");
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Information);
    EXPECT_TRUE(messages.shown[0].text.contains("автору программы"));
    EXPECT_TRUE(window().isVisible());
}

}  // namespace
