// The description editor Form2: its form, the title that follows the name, saving with its
// checks, a save that fails, and the two commands that open it empty and modally.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>

#include "corvanel/catalogue/description_editor.h"
#include "corvanel/catalogue/descriptions.h"
#include "corvanel/catalogue/mode_list_box.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/immutable.h"
#include "ui_Form1.h"
#include "ui_Form2.h"

using namespace corvanel;
using platform::MessageIcon;

namespace {

// Expected text, with the critical icon, whenever the name box, the description box or both are
// empty; it is compared whole.
const QString kEmptyFields = QStringLiteral("Заполните все поля перед сохранением!");

class DescriptionEditorTest : public testsupport::CorvanelTest {
protected:
    // Every test starts from a mode list whose first line is a header and whose one mode is dm,
    // and a description.ini with desc=old under [dm]; the unchanged-file checks compare against
    // that text.
    DescriptionEditorTest() { makeServerFolder("h\r\ndm\r\n", "[dm]\r\ndesc=old\r\n"); }

    // Shows the editor, fills both boxes and presses its save button.
    static void save(DescriptionEditor& editor, const QString& name, const QString& description) {
        // Shown first so that the later isVisible() checks can tell a save that closed the editor
        // from one that kept it open.
        editor.show();
        editor.ui().Text1->setText(name);
        editor.ui().Text2->setText(description);
        editor.ui().Command1->click();
    }

    // Runs `act` on the editor while the main window's command has it open modally. A
    // watchdog closes whatever modal window is still open, so no test can hang on it.
    void whileEditorOpen(const std::function<void()>& openEditor,
                         const std::function<void(DescriptionEditor&)>& act) {
        bool acted = false;
        bool timedOut = false;
        // Started with a zero interval before openEditor(), it fires only once an event loop runs,
        // which is the modal loop of the editor the command opens; a command that opens no modal
        // window leaves acted false.
        QTimer opened;
        opened.setSingleShot(true);
        QObject::connect(&opened, &QTimer::timeout, [&] {
            auto* editor = qobject_cast<DescriptionEditor*>(QApplication::activeModalWidget());
            // Any other modal window is left for the watchdog.
            if (editor == nullptr) return;
            acted = true;
            act(*editor);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            // Closing the modal window ends its event loop, so openEditor() returns and the test
            // fails instead of hanging.
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        // Both timers start before openEditor() because that call blocks until the editor closes;
        // being locals, neither can fire after this method returns.
        opened.start(0);
        watchdog.start(5000);
        openEditor();
        EXPECT_TRUE(acted) << "the editor was not open modally";
        EXPECT_FALSE(timedOut) << "the editor stayed open";
    }
};

TEST_F(DescriptionEditorTest, FormHasTheControlsCaptionsAndPlacesOfTheEditor) {
    DescriptionEditor editor(*services, &window());
    Ui::Form2& ui = editor.ui();
    EXPECT_EQ(editor.windowTitle(), "Ваше описание к моду");
    // Sizes and places are in twips at 15 per pixel: 6150 × 3615 twips makes a 410 × 241 pixel
    // window.
    EXPECT_EQ(editor.size(), QSize(6150 / 15, 3615 / 15));
    EXPECT_EQ(ui.Label1->text(), "Пожалуйста, заполните все необходимые поля");
    EXPECT_EQ(ui.Label2->text(), "Имя мода:");
    EXPECT_EQ(ui.Label3->text(), "Описание:");
    EXPECT_EQ(ui.Command1->text(), "Сохранить");
    const QFont title = ui.Label1->font();
    EXPECT_EQ(title.family(), "Arial");
    EXPECT_EQ(title.pointSize(), 12);
    EXPECT_TRUE(title.bold());
    EXPECT_TRUE(title.italic());
    // Only the horizontal part of the alignment is checked, so any vertical flag may go with it.
    EXPECT_TRUE(ui.Label2->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(ui.Label3->alignment() & Qt::AlignHCenter);

    struct Place {
        QWidget* control;
        int left, top, width, height;  // twips
    };
    // Label1 at 120, 120, 6015, 255 twips must sit at 8, 8 with size 401 × 17 pixels; every value
    // here divides by 15 exactly.
    const Place places[] = {
        {ui.Label1, 120, 120, 6015, 255},  {ui.Label2, 2040, 600, 2055, 255},
        {ui.Text1, 2040, 840, 2055, 285},  {ui.Label3, 240, 1320, 5655, 255},
        {ui.Text2, 240, 1560, 5655, 1365}, {ui.Command1, 2160, 3120, 1815, 375},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->objectName().toStdString());
        EXPECT_EQ(p.control->geometry(),
                  QRect(p.left / 15, p.top / 15, p.width / 15, p.height / 15));
    }
}

TEST_F(DescriptionEditorTest, TitleFollowsTheModeName) {
    DescriptionEditor editor(*services, &window());
    editor.ui().Text1->setText("dm");
    // The name is wrapped in doubled single quotes; a lone blank still counts as a name, and only
    // an empty box drops the suffix.
    EXPECT_EQ(editor.windowTitle(), "Ваше описание к моду ''dm''");
    editor.ui().Text1->setText(" ");
    EXPECT_EQ(editor.windowTitle(), "Ваше описание к моду '' ''");
    editor.ui().Text1->clear();
    EXPECT_EQ(editor.windowTitle(), "Ваше описание к моду");
}

TEST_F(DescriptionEditorTest, SaveStoresTheDescriptionTellsItAndCloses) {
    DescriptionEditor editor(*services, &window());
    // Another case of an existing name updates that section.
    save(editor, "DM", "Командная игра");

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "CORVANEL");
    EXPECT_EQ(messages.shown[0].text, "Описание к моду ''DM'' успешно сохранено!");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // The section keeps its stored lowercase name [dm] while the message quotes the name as typed,
    // and the value is written as single code-page bytes rather than UTF-8.
    EXPECT_EQ(readFile("description.ini"),
              "[dm]\r\ndesc=\xca\xee\xec\xe0\xed\xe4\xed\xe0\xff \xe8\xe3\xf0\xe0\r\n");
}

TEST_F(DescriptionEditorTest, SaveRefusesAnEmptyFieldAndKeepsTheInput) {
    struct Case {
        QString name, description;
    };
    // Either box empty, or both, is refused the same way.
    const Case cases[] = {{"dm", ""}, {"", "new"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + "|" + c.description).toStdString());
        messages.shown.clear();
        // A fresh editor per case, with messages cleared first, so the count of one belongs to
        // this case alone.
        DescriptionEditor editor(*services, &window());
        save(editor, c.name, c.description);

        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, kEmptyFields);
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.ui().Text1->text(), c.name);
        EXPECT_EQ(editor.ui().Text2->text(), c.description);
        EXPECT_EQ(readFile("description.ini"), "[dm]\r\ndesc=old\r\n");
    }
}

// Text the code page cannot hold would be saved as "?": the box is named, nothing is written.
TEST_F(DescriptionEditorTest, TextTheCodePageLacksIsRefusedNamingItsBox) {
    struct Case {
        QString name, description, box;
    };
    // Latin letters outside the code page in either box, and a NUL inside the description, are
    // refused with the warning icon rather than the critical one used for empty boxes.
    const Case cases[] = {{"dm", "caf\u00e9 \u2603", "Описание"},
                          {"d\u00efm", "new", "Имя мода"},
                          {"dm", QString("a") + QChar(u'\0') + "b", "Описание"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        messages.shown.clear();
        DescriptionEditor editor(*services, &window());
        save(editor, c.name, c.description);

        ASSERT_EQ(messages.shown.size(), 1u);
        // Only the opening that names the box is fixed; the rest of the message is not checked.
        EXPECT_TRUE(messages.shown[0].text.startsWith("Поле ''" + c.box + "''"))
            << messages.shown[0].text.toStdString();
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(readFile("description.ini"), "[dm]\r\ndesc=old\r\n");
    }
}

// A description is one line: a pasted or typed line break becomes a blank in the box at once,
// and what the box shows is what is saved.
TEST_F(DescriptionEditorTest, LineBreaksBecomeBlanksAsTheyArrive) {
    DescriptionEditor editor(*services, &window());
    editor.show();
    // Each CR LF pair, lone CR and lone LF turns into one blank, so "a\r\nb\rc\n" gives "a b c "
    // with a blank at the end.
    const std::pair<QString, QString> cases[] = {
        {"line one\nline two", "line one line two"},
        {"a\r\nb\rc\n", "a b c "},
        {"\n", " "},
    };
    for (const auto& [typed, shown] : cases) {
        editor.ui().Text2->setText(typed);
        EXPECT_EQ(editor.ui().Text2->text(), shown);
    }
    editor.ui().Text1->setText("d\nm");
    EXPECT_EQ(editor.ui().Text1->text(), "d m");
    editor.ui().Text1->setText("dm");
    editor.ui().Text2->setText("line one\nline two");
    editor.ui().Command1->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    // What is saved is the converted text the box shows, not the text that was set.
    EXPECT_EQ(readFile("description.ini"), "[dm]\r\ndesc=line one line two\r\n");
}

TEST_F(DescriptionEditorTest, BlanksAreContentAndANewNameGetsASectionOfItsOwn) {
    DescriptionEditor editor(*services, &window());
    // A single blank is not an empty field, so the save is accepted; [race] is new and is appended
    // after [dm].
    save(editor, "race", " ");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    // The profile drops blanks before a value, as Windows does: it reads back as no description.
    EXPECT_EQ(readFile("description.ini"), "[dm]\r\ndesc=old\r\n[race]\r\ndesc=\r\n");
    // readDescription gives "0" for a key whose value is empty.
    EXPECT_EQ(readDescription(*services, "race", "desc"), "0");
}

TEST_F(DescriptionEditorTest, AFailedSaveIsReportedAndTheInputKept) {
    const std::filesystem::path file = services->programFolder / "description.ini";
    const std::filesystem::path folder = services->programFolder;
    // The immutable attribute goes first on the file and then on the program folder; either makes
    // the save fail.
    for (const std::filesystem::path& locked : {file, folder}) {
        SCOPED_TRACE(locked.filename().string());
        messages.shown.clear();
        const testsupport::ImmutableGuard guard(locked);
        // active() is false when the attribute could not be set, and then the failure could not be
        // produced.
        ASSERT_TRUE(guard.active()) << "the file system refuses chattr +i";
        DescriptionEditor editor(*services, &window());
        save(editor, "dm", "new");

        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Не удалось сохранить описание к моду ''dm''!");
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
        // On failure the editor stays open with both boxes as typed, so the user can try again.
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.ui().Text1->text(), "dm");
        EXPECT_EQ(editor.ui().Text2->text(), "new");
        EXPECT_EQ(readFile("description.ini"), "[dm]\r\ndesc=old\r\n");
    }
}

TEST_F(DescriptionEditorTest, ClosingByTheCloseBoxDiscards) {
    DescriptionEditor editor(*services, &window());
    editor.show();
    editor.ui().Text1->setText("dm");
    editor.ui().Text2->setText("new");
    editor.close();
    // close() without a save ends the dialog as Rejected, shows no message and writes nothing.
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(readFile("description.ini"), "[dm]\r\ndesc=old\r\n");
}

TEST_F(DescriptionEditorTest, BothCommandsOpenItEmptyAndModally) {
    Ui::Form1& ui = window().ui();
    ui.List1->setCurrentRow(0);  // nothing of the selected mode is passed in
    const std::function<void()> commands[] = {[&] { ui.Command8->click(); },
                                              [&] { ui.your_desc->trigger(); }};
    for (const auto& command : commands) {
        // Typed in and discarded the first time: the second opening is empty again.
        whileEditorOpen(command, [this](DescriptionEditor& editor) {
            EXPECT_TRUE(editor.isModal());
            EXPECT_EQ(editor.parentWidget(), &window());
            EXPECT_EQ(editor.windowTitle(), "Ваше описание к моду");
            EXPECT_EQ(editor.ui().Text1->text(), "");
            EXPECT_EQ(editor.ui().Text2->text(), "");
            editor.ui().Text1->setText("dm");
            editor.ui().Text2->setText("discarded");
            editor.close();
        });
    }
    EXPECT_EQ(readFile("description.ini"), "[dm]\r\ndesc=old\r\n");
}

TEST_F(DescriptionEditorTest, ASavedDescriptionShowsAtTheNextClickOnTheMode) {
    Ui::Form1& ui = window().ui();
    ui.List1->setCurrentRow(0);
    ASSERT_EQ(ui.Text3->toPlainText(), "old");
    whileEditorOpen([&] { ui.Command8->click(); },
                    [](DescriptionEditor& editor) {
                        editor.ui().Text1->setText("dm");
                        editor.ui().Text2->setText("Deathmatch");
                        // Saved from inside the modal loop; the click closes the editor, which
                        // lets the command return before the watchdog fires.
                        editor.ui().Command1->click();
                    });
    EXPECT_EQ(ui.Text3->toPlainText(), "old");
    // A click on the mode that is still selected.
    const QPoint at = ui.List1->visualRect(ui.List1->model()->index(0, 0)).center();
    // setCurrentRow(0) would change nothing on the row already current, so a real press and
    // release go to the viewport; the press carries the left button in its button state and the
    // release none, as real mouse events do.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, ui.List1->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(ui.List1->viewport(), &event);
    }
    // The row stays selected, and the click alone reloads the text from the file.
    EXPECT_EQ(ui.List1->selectedRow(), 0);
    EXPECT_EQ(ui.Text3->toPlainText(), "Deathmatch");
    EXPECT_EQ(readDescription(*services, "dm", "desc"), "Deathmatch");
}

// A description.ini saved by Notepad as "Unicode" (UTF-16LE) shows its descriptions, and a
// saved description keeps the file in that encoding.
TEST_F(DescriptionEditorTest, AUnicodeDescriptionFileIsReadAndKeptUnicode) {
    // Builds a UTF-16LE file: the FF FE byte order mark, then each unit low byte first, so U+0411
    // becomes 11 04.
    const auto unicodeFile = [](std::u16string_view text) {
        std::string bytes = "\xFF\xFE";
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    };
    writeFile("description.ini", unicodeFile(u"[dm]\r\ndesc=Бой насмерть\r\n[race]\r\ndesc=\r\n"));
    // The section is found whatever the case of the name, and an empty value reads as "0" as in
    // the code-page file.
    EXPECT_EQ(readDescription(*services, "DM", "desc"), "Бой насмерть");
    EXPECT_EQ(readDescription(*services, "race", "desc"), "0");

    DescriptionEditor editor(*services, &window());
    save(editor, "race", "Гонки по городу");
    // The save rewrites the file in UTF-16LE with its byte order mark, updating [race] in place
    // and leaving [dm] as it was.
    EXPECT_EQ(readFile("description.ini"),
              unicodeFile(u"[dm]\r\ndesc=Бой насмерть\r\n[race]\r\ndesc=Гонки по городу\r\n"));
    EXPECT_EQ(readDescription(*services, "race", "desc"), "Гонки по городу");
}

}  // namespace
