// The menu bar: every menu command runs the operation of its button, and each command sits
// in its menu under its caption and shortcut, reachable by the key while the window is active.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "corvanel/catalogue/mode_list_box.h"
#include "corvanel/shell/tray_icon.h"
#include "tests/support/corvanel_fixture.h"
#include "ui_Form1.h"

using namespace corvanel;
namespace fs = std::filesystem;

namespace {

// Declared ahead so that CommandPair::check can take the fixture by reference before the class is
// defined.
class ShellCommandsTest;

// A button and its menu command, with a check of what their one operation does.
struct CommandPair {
    // Used as the readable name of the parameterised test rows.
    const char* operation;
    // Pointers to members of the generated Ui::Form1. A row names its controls without any window
    // existing; the test applies the pointers to the current form with .*.
    QPushButton* Ui::Form1::*button;
    QAction* Ui::Form1::*action;
    // Sets the stage, runs the command through `run` and checks what it did.
    std::function<void(ShellCommandsTest&, const std::function<void()>& run)> check;
};

// Counts the close events that reach the main window: the window is being unloaded.
class CloseCounter : public QObject {
public:
    // The count of Close events seen; the filter never consumes one.
    int closes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) ++closes;
        // Returning false lets the close go on, so the window still unloads.
        return false;
    }
};

class ShellCommandsTest : public testsupport::CorvanelTest {
public:
    // The rows, each run once by the button and once by the menu command in a fresh window.
    static const std::vector<CommandPair>& commandPairs();

protected:
    // The mode list holds one mode, alpha, and the second file gives its description. The
    // gamemodes folder exists before any install is tried.
    ShellCommandsTest() {
        makeServerFolder("Список модов\r\nalpha\r\n", "[alpha]\r\ndesc=Alpha\r\n");
        fs::create_directory(services->programFolder / "gamemodes");
        window().show();
        // The tray reports itself available, so minimising hides the window into the tray.
        window().findChild<MainWindowTray*>()->setAvailabilityCheck([] { return true; });
    }

    Ui::Form1& ui() { return window().ui(); }

    QSystemTrayIcon& trayIcon() { return window().findChild<MainWindowTray*>()->icon(); }

    // A mode file outside the program folder, offered by the file chooser.
    void offerModeFile() {
        // The file sits in modes_, a temporary folder of its own outside the program folder, so
        // installing has to copy it in.
        const fs::path path = modes_.path() / "newmode.amx";
        std::ofstream(path, std::ios::binary) << "AMX mode code";
        // The chooser's next answer is this path; the chooser records each request in asked.
        fileChooser.answer = QString::fromStdString(path.string());
    }

    // The class of the window that is modal while `command` runs; that window is closed.
    QString modalWindowDuring(const std::function<void()>& command) {
        QString seen;
        // The zero-delay timer runs inside the modal loop that command starts. It records the
        // modal widget's class name and closes it, which ends the loop; if no modal window
        // appears, seen stays empty.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        command();
        return seen;
    }

    // Lives as long as the fixture, so offered mode files stay on disk until the test ends.
    testsupport::TempFolder modes_;
};

const std::vector<CommandPair>& ShellCommandsTest::commandPairs() {
    using Run = const std::function<void()>&;
    // A function-local static is built on first use, so INSTANTIATE_TEST_SUITE_P can read the rows
    // during registration. Each row's check later runs in two fresh fixtures.
    static const std::vector<CommandPair> pairs = {
        {"refreshModeList", &Ui::Form1::Command1, &Ui::Form1::update_list,
         [](ShellCommandsTest& t, Run run) {
             // mode.txt is rewritten with two modes after the window has loaded one, so a count of
             // 2 shows the list was read again.
             t.writeFile("mode.txt", "Список модов\r\nalpha\r\nbeta\r\n");
             run();
             EXPECT_EQ(t.ui().List1->count(), 2);
         }},
        {"applyServerSettings", &Ui::Form1::Command2, &Ui::Form1::mode_select,
         [](ShellCommandsTest& t, Run run) {
             // With alpha selected, applying must put alpha into server.cfg as its gamemode0 line.
             t.ui().List1->setCurrentRow(0);
             run();
             EXPECT_NE(t.readFile("server.cfg").find("gamemode0 alpha 1"), std::string::npos);
         }},
        {"chooseModeFile", &Ui::Form1::Command6, &Ui::Form1::open_amx,
         [](ShellCommandsTest& t, Run run) {
             t.offerModeFile();
             run();
             EXPECT_EQ(t.fileChooser.asked.size(), 1u);
             // Label11 shows the chosen path, taken exactly as the chooser answered.
             EXPECT_EQ(t.ui().Label11->text(), t.fileChooser.answer);
         }},
        {"installMode", &Ui::Form1::Command7, &Ui::Form1::mode_install,
         [](ShellCommandsTest& t, Run run) {
             // Installing needs a chosen file, so the choosing action is triggered first, and only
             // then the command under test.
             t.offerModeFile();
             t.ui().open_amx->trigger();
             run();
             EXPECT_EQ(t.readFile("gamemodes/newmode.amx"), "AMX mode code");
         }},
        {"openDescriptionEditor", &Ui::Form1::Command8, &Ui::Form1::your_desc,
         [](ShellCommandsTest& t, Run run) {
             // The description editor is modal; the helper names its class and closes it so run()
             // returns.
             EXPECT_EQ(t.modalWindowDuring(run), "corvanel::DescriptionEditor");
         }},
        {"minimizeToTray", &Ui::Form1::Command3, &Ui::Form1::min_to_tray,
         [](ShellCommandsTest& t, Run run) {
             run();
             EXPECT_TRUE(t.window().isHidden());
             EXPECT_TRUE(t.trayIcon().isVisible());
         }},
        {"unloadMainWindow", &Ui::Form1::Command9, &Ui::Form1::exit_program,
         [](ShellCommandsTest& t, Run run) {
             // A counter on the stack is removed from the window before it goes out of scope.
             CloseCounter counter;
             t.window().installEventFilter(&counter);
             run();
             t.window().removeEventFilter(&counter);
             EXPECT_EQ(counter.closes, 1);
             EXPECT_TRUE(t.window().isHidden());
             EXPECT_TRUE(t.messages.shown.empty()) << "exit asks no question";
             // programEnd.ended stays 0: leaving is a normal close of the window.
             EXPECT_EQ(t.programEnd.ended, 0) << "the window unloads, not an abrupt end";
         }},
    };
    return pairs;
}

// The parameter pairs a row with how to run it: true by menu action, false by button.
class CommandPairTest : public ShellCommandsTest,
                        public ::testing::WithParamInterface<std::tuple<CommandPair, bool>> {};

TEST_P(CommandPairTest, ButtonAndMenuCommandRunTheSameOperation) {
    const auto& [pair, byMenu] = GetParam();
    Ui::Form1& form = ui();
    // The run lambda picks the control through the member pointer on this test's form, so each
    // check can set the stage before calling it.
    pair.check(*this, [&] {
        if (byMenu)
            (form.*pair.action)->trigger();
        else
            (form.*pair.button)->click();
    });
}

// Combine crosses every row with false and true, so seven rows give fourteen tests.
INSTANTIATE_TEST_SUITE_P(EveryPair, CommandPairTest,
                         ::testing::Combine(::testing::ValuesIn(ShellCommandsTest::commandPairs()),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<CommandPairTest::ParamType>& row) {
                             // Yields names such as refreshModeList_by_menu; gtest needs each name
                             // unique and made of letters, digits and underscores.
                             return std::string(std::get<0>(row.param).operation) +
                                    (std::get<1>(row.param) ? "_by_menu" : "_by_button");
                         });

struct MenuCommand {
    QAction* Ui::Form1::*action;
    const char* menu;
    const char* caption;
    const char* shortcut;
};

// Nine commands in three menus. Each shortcut is portable text that QKeySequence parses for the
// comparison.
const MenuCommand kMenuCommands[] = {
    {&Ui::Form1::update_list, "Мод", "Обновить список модов", "F5"},
    {&Ui::Form1::mode_select, "Мод", "Запуск сервера", "Ctrl+S"},
    {&Ui::Form1::open_amx, "Мод", "Открыть AMX-файл", "Ctrl+A"},
    {&Ui::Form1::mode_install, "Мод", "Установить новый мод", "Ctrl+I"},
    {&Ui::Form1::your_desc, "Мод", "Своё описание к моду", "Ctrl+D"},
    {&Ui::Form1::min_to_tray, "Окно", "Свернуть окно в трей", "Ctrl+T"},
    {&Ui::Form1::exit_program, "Окно", "Выйти из программы", "Ctrl+E"},
    {&Ui::Form1::menu_help, "Справка", "Помощь...", "F1"},
    {&Ui::Form1::menu_about, "Справка", "О программе...", "F4"},
};

TEST_F(ShellCommandsTest, EveryCommandSitsInItsMenuWithItsCaptionAndShortcut) {
    QStringList menuTitles;
    // The titles come out in menu bar order.
    for (QAction* menuAction : window().menuBar()->actions()) menuTitles << menuAction->text();
    EXPECT_EQ(menuTitles, QStringList({"Мод", "Окно", "Справка"}));

    for (const MenuCommand& command : kMenuCommands) {
        SCOPED_TRACE(command.caption);
        QAction* action = ui().*command.action;
        EXPECT_EQ(action->text(), QString::fromUtf8(command.caption));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(command.shortcut)));
        // WindowShortcut makes a key work anywhere inside this window but not from other windows.
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
        bool inItsMenu = false;
        for (QAction* menuAction : window().menuBar()->actions()) {
            // The action has to be in the menu carrying this title; |= keeps a match found in an
            // earlier menu.
            inItsMenu |= menuAction->text() == QString::fromUtf8(command.menu) &&
                         menuAction->menu()->actions().contains(action);
        }
        EXPECT_TRUE(inItsMenu);
    }
}

TEST_F(ShellCommandsTest, TheShortcutKeysReachTheirCommandsInTheActiveWindow) {
    // Each press first activates the window, because window shortcuts fire only in the active
    // window. The key is sent to List1, a control inside it.
    auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QApplication::setActiveWindow(&window());
        // An ASSERT inside the lambda returns only from the lambda, but the test is still marked
        // as failed.
        ASSERT_EQ(QApplication::activeWindow(), &window());
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(ui().List1, &event);
    };

    press(Qt::Key_F1, Qt::NoModifier);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Information);

    // F4 opens the about box modally; the helper records its class and closes it.
    EXPECT_EQ(modalWindowDuring([&] { press(Qt::Key_F4, Qt::NoModifier); }), "corvanel::AboutBox");

    // Ctrl+T hides the window into the tray.
    press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(window().isHidden());
    EXPECT_TRUE(trayIcon().isVisible());
}

// The text boxes and Combo1 have keys of their own (Ctrl+A selects all, Ctrl+E goes to the
// line's end); with the focus in them the menu's shortcuts still run their commands.
TEST_F(ShellCommandsTest, ShortcutsWorkWithTheFocusInATextBoxOrCombo1) {
    QWidget* const focusTargets[] = {ui().Text1, ui().Combo1};
    for (QWidget* target : focusTargets) {
        SCOPED_TRACE(target->objectName().toStdString());
        // The previous round's Ctrl+E unloaded and hid the window, so it is shown again.
        if (window().isHidden()) window().show();
        QApplication::setActiveWindow(&window());
        target->setFocus();
        // The focus may land on a child of the target, such as a combo box's own line edit, hence
        // the ancestor check.
        ASSERT_TRUE(target->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == target);
        auto press = [&](int key) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &event);
        };

        // Counted relative to the value before, since the first round already asked once.
        const size_t asked = fileChooser.asked.size();
        press(Qt::Key_A);
        EXPECT_EQ(fileChooser.asked.size(), asked + 1) << "Ctrl+A did not open the AMX file";

        CloseCounter counter;
        window().installEventFilter(&counter);
        press(Qt::Key_E);
        window().removeEventFilter(&counter);
        // The counter expects one close per round, even though the window was shown again after
        // the last one.
        EXPECT_EQ(counter.closes, 1) << "Ctrl+E did not exit";
    }
    // A key that is no menu shortcut stays the box's own.
    window().show();
    QApplication::setActiveWindow(&window());
    ui().Text1->setFocus();
    ui().Text1->setText("abc");
    // A ShortcutOverride the widget accepts means the widget claims the key, so no menu shortcut
    // takes it.
    QKeyEvent selectNothing(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(ui().Text1, &selectNothing);
    EXPECT_TRUE(selectNothing.isAccepted()) << "Ctrl+C is the text box's copy";
}

}  // namespace
