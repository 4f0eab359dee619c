// The mode list: mode.txt in the main window's list with its count beneath it, the two files
// start-up requires, the refresh twins, and what a click on a mode shows.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "corvanel/catalogue/mode_list.h"
#include "corvanel/catalogue/mode_list_box.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/main_form_controls.h"
#include "tests/support/without_file_override.h"

using namespace corvanel;

namespace {

// Collects the text of every row through text(row), top to bottom, so a test can compare the whole
// list box after a load with the expected items in one check.
QStringList listItems(const MainForm& form) {
    QStringList items;
    for (int row = 0; row < form.modeList()->count(); ++row)
        items.append(form.modeList()->text(row));
    return items;
}

// form() goes through window() on each call rather than holding a reference, so a test that calls
// restart() still reaches the form of the current window.
class ModeListTest : public testsupport::CorvanelTest {
protected:
    MainForm& form() { return window().form(); }
};

// One case of the file rule: what labels the trace, bytes are written as mode.txt exactly as
// given, and items is the list expected once the first line, the header, is dropped.
struct ModeListCase {
    const char* what;
    std::string bytes;
    QStringList items;
};

// Builds a header line and then count names, each ended by CR LF; manyNames(2) gives
// "header\r\nmode0\r\nmode1\r\n".
std::string manyNames(int count) {
    std::string bytes = "header\r\n";
    for (int i = 0; i < count; ++i) bytes += "mode" + std::to_string(i) + "\r\n";
    return bytes;
}

// The list manyNames(count) must load to: mode0 to mode(count-1), without the header.
QStringList manyItems(int count) {
    QStringList items;
    for (int i = 0; i < count; ++i) items.append(QStringLiteral("mode%1").arg(i));
    return items;
}

// All cases share one server folder: each rewrites mode.txt and reloads it through the refresh
// button, so each load must fully replace the previous case's list, not add to it.
TEST_F(ModeListTest, EveryLineAfterTheHeaderIsAnItemAsItStands) {
    const ModeListCase cases[] = {
        {"header only", "Список модов\r\n", {}},
        {"header only, no line end", "Список модов", {}},
        {"final CR LF", "h\r\ndm\r\nrace\r\n", {"dm", "race"}},
        {"no final line end", "h\r\ndm\r\nrace", {"dm", "race"}},
        {"lone CRs end lines", "h\rdm\rrace\r", {"dm", "race"}},
        {"lone LF inside a name", "h\r\nd\nm\r\nrace\r\n", {"d\nm", "race"}},
        {"only the LF right after CR is dropped", "h\r\n\ndm\r\n", {"\ndm"}},
        {"empty line is an item", "h\r\ndm\r\n\r\nrace\r\n", {"dm", "", "race"}},
        {"duplicates are kept", "h\r\ndm\r\ndm\r\n", {"dm", "dm"}},
        {"blanks are kept", "h\r\n dm \r\n\trace\r\n", {" dm ", "\trace"}},
        {"windows-1251 names", "\xd1\xef\xe8\xf1\xee\xea\r\n\xe4\xe5\xec\xee\r\n", {"демо"}},
        {"zero bytes", "", {}},
        {"empty header", "\r\n", {}},
        {"empty header and empty name", "\r\n\r\n", {""}},
        {"one record into an empty file", "\rdm\r\n", {"dm"}},
        {"two records after a final line end",
         "h\r\nrace\r\n\rdm\r\n\rtdm\r\n",
         {"race", "", "dm", "", "tdm"}},
        {"more than 16,384 lines", manyNames(20000), manyItems(20000)},
        // Saved on Linux: without any CR, each LF ends a line.
        {"LF only", "h\ndm\nrace\n", {"dm", "race"}},
        {"LF only, no final line end", "h\ndm\n\nrace", {"dm", "", "race"}},
        {"LF only, windows-1251 names", "h\n\xe4\xe5\xec\xee\n", {"демо"}},
        // One CR anywhere: the file keeps the CR rule, its other LFs are characters.
        {"mixed keeps the CR rule", "h\ndm\r\nrace\nx\r\n", {"race\nx"}},
    };
    // Made once; the loop overwrites mode.txt for every case.
    makeServerFolder();
    for (const ModeListCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("mode.txt", c.bytes);
        // The button, not start-up, loads each case; the expected count label below uses the
        // spelling the button writes.
        form().button(MainCommand::RefreshList)->click();
        EXPECT_EQ(listItems(form()), c.items);
        EXPECT_EQ(form().modeCountLabel()->text(),
                  QStringLiteral("Количество модов: %1").arg(c.items.size()));
        // A reload leaves no mode selected, even though the previous case's list had items.
        EXPECT_EQ(window().form().selectedMode(), QString());
    }
    // No case is an error: zero bytes, a lone header and an empty header all load silently, and
    // the program goes on.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(programEnd.ended, 0);
}

// The two refresh commands fill the same list but write the count label with different spellings:
// start-up and the button use one, the menu item the other.
TEST_F(ModeListTest, StartUpAndButtonCountWithOneSpellingTheMenuWithTheOther) {
    makeServerFolder("h\r\ndm\r\nrace\r\ntdm\r\n");
    ASSERT_EQ(startWindow(), StartupResult::Shown);
    EXPECT_EQ(form().modeCountLabel()->text(), "Количество модов: 3");
    EXPECT_EQ(listItems(form()), QStringList({"dm", "race", "tdm"}));

    form().menuCommand(MainCommand::RefreshList)->trigger();
    EXPECT_EQ(form().modeCountLabel()->text(), "Колличество модов: 3");
    EXPECT_EQ(listItems(form()), QStringList({"dm", "race", "tdm"}));  // emptied, not doubled

    form().button(MainCommand::RefreshList)->click();
    EXPECT_EQ(form().modeCountLabel()->text(), "Количество модов: 3");
    EXPECT_EQ(listItems(form()), QStringList({"dm", "race", "tdm"}));
}

TEST_F(ModeListTest, RefreshShowsTheFileAnewAndKeepsTheShownDescription) {
    makeServerFolder("h\r\ndm\r\n", "[dm]\r\ndesc=Deathmatch\r\n");
    // Selecting "dm" shows its description and name before the list is reloaded.
    form().modeList()->setCurrentRow(0);
    writeFile("mode.txt", "h\r\nrace\r\ndm\r\n");
    // The description file is not required by a refresh.
    std::filesystem::remove(services->programFolder / "description.ini");
    // The refresh succeeds with description.ini gone, showing that only a click on a mode reads
    // it.
    form().button(MainCommand::RefreshList)->click();
    EXPECT_EQ(listItems(form()), QStringList({"race", "dm"}));
    EXPECT_EQ(window().form().selectedMode(), QString());
    EXPECT_EQ(form().descriptionView()->toPlainText(), "Deathmatch");
    // The title still names the mode shown before the refresh, although nothing is selected now;
    // quotes are written as two apostrophes.
    EXPECT_EQ(window().windowTitle(), "CORVANEL v4.3 - мод: ''dm''");
    EXPECT_TRUE(messages.shown.empty());
}

// A folder in the place of mode.txt counts as missing, with the same message as no file at all.
TEST_F(ModeListTest, StartUpEndsWhenARequiredFileIsMissing) {
    struct Case {
        const char* what;
        const char* missing;
        bool asFolder;
        QString text;
    };
    const Case cases[] = {
        {"no mode.txt", "mode.txt", false, "Файл ''mode.txt'' отсутствует!"},
        {"a folder named mode.txt", "mode.txt", true, "Файл ''mode.txt'' отсутствует!"},
        {"no description.ini", "description.ini", false, "Файл ''description.ini'' отсутствует!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds the folder afresh and then removes or replaces one required file.
        makeServerFolder("h\r\ndm\r\n");
        const std::filesystem::path missing = services->programFolder / c.missing;
        std::filesystem::remove(missing);
        if (c.asFolder) std::filesystem::create_directory(missing);
        // The counters are reset so that each restart is judged only on its own message and end.
        messages.shown.clear();
        programEnd.ended = 0;

        restart();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, "CORVANEL");
        EXPECT_EQ(messages.shown[0].text, c.text);
        EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Critical);
        EXPECT_EQ(programEnd.ended, 1);
        // Start-up ends before any list is loaded, so the list stays empty.
        EXPECT_EQ(form().modeList()->count(), 0);
        // The folder must go, or the next case's makeServerFolder could not write mode.txt.
        if (c.asFolder) std::filesystem::remove(missing);
    }
}

// A mode.txt that is there but cannot be read: said at start-up and on both refreshes, the
// list empty with the count 0, the program going on and the file untouched.
TEST_F(ModeListTest, UnreadableModeListIsReportedAndListsNothing) {
    makeServerFolder("h\r\ndm\r\n");
    const std::filesystem::path modeList = services->programFolder / "mode.txt";
    // The file exists but no one may read it, so the missing-file message does not apply.
    std::filesystem::permissions(modeList, std::filesystem::perms::none);
    const testsupport::WithoutFileOverride asUser;
    // Root ignores the permission bits; if the guard cannot give that up, the file would still be
    // read and the test would prove nothing.
    if (::geteuid() == 0 && !asUser.active()) GTEST_SKIP() << "cannot drop root's file override";
    const QString unreadable = QStringLiteral(
        "Файл ''mode.txt'' не удаётся прочитать: нет доступа: не хватает прав или файл защищён от "
        "записи!");

    // Start-up, the button and the menu item, in that order; each must report the same message and
    // leave an empty list.
    const std::function<void()> loads[] = {
        [&] { ASSERT_EQ(startWindow(), StartupResult::Shown); },
        [&] { form().button(MainCommand::RefreshList)->click(); },
        [&] { form().menuCommand(MainCommand::RefreshList)->trigger(); }};
    for (const auto& load : loads) {
        messages.shown.clear();
        load();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, "CORVANEL");
        EXPECT_EQ(messages.shown[0].text, unreadable);
        EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Critical);
        EXPECT_EQ(form().modeList()->count(), 0);
        // Only the ending is checked, because the button and the menu item spell the label
        // differently.
        EXPECT_TRUE(form().modeCountLabel()->text().endsWith(": 0"));
    }
    EXPECT_EQ(programEnd.ended, 0);
    // Read permission is given back only so that the test itself can check that the bytes were not
    // changed.
    std::filesystem::permissions(modeList, std::filesystem::perms::owner_read);
    EXPECT_EQ(readFile("mode.txt"), "h\r\ndm\r\n");
}

TEST_F(ModeListTest, RefreshEndsTheProgramWhenModeListIsGone) {
    makeServerFolder("h\r\ndm\r\n");
    ASSERT_EQ(startWindow(), StartupResult::Shown);
    std::filesystem::remove(services->programFolder / "mode.txt");
    // In the tests, ending the program only counts the call, so the code after it still runs.
    form().menuCommand(MainCommand::RefreshList)->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Файл ''mode.txt'' отсутствует!");
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Critical);
    EXPECT_EQ(programEnd.ended, 1);
    // The program would be gone by now: the list is left as it was.
    EXPECT_EQ(listItems(form()), QStringList({"dm"}));
    EXPECT_EQ(form().modeCountLabel()->text(), "Количество модов: 1");
}

// The description file tests how sections are found: case is ignored in section names, a key and
// value with blanks around them are trimmed and the quotes removed, and a section without desc,
// with an empty desc or with no section at all shows "0".
TEST_F(ModeListTest, ClickingAModeShowsItsDescriptionOrZeroAndItsName) {
    // Windows-1251 bytes of "Командная игра" and "Гонки".
    makeServerFolder(
        "h\r\ndm\r\nTDM\r\nrace\r\nnokey\r\nempty\r\nnone\r\n \xc3\xee\xed\xea\xe8 \r\n",
        "[dm]\r\ndesc=Deathmatch\r\n"
        "[tdm]\r\ndesc=\xca\xee\xec\xe0\xed\xe4\xed\xe0\xff \xe8\xe3\xf0\xe0\r\n"
        "[race]\r\n  desc  =  \"0 laps\"  \r\n"
        "[nokey]\r\nname=x\r\n"
        "[empty]\r\ndesc=\r\n"
        "[\xc3\xee\xed\xea\xe8]\r\ndesc=Cyrillic section\r\n");
    struct Case {
        int row;
        QString name;
        QString description;
    };
    const Case cases[] = {
        {0, "dm", "Deathmatch"},
        {1, "TDM", "Командная игра"},  // sections match without regard to case
        {2, "race", "0 laps"},
        {3, "nokey", "0"},
        {4, "empty", "0"},
        {5, "none", "0"},
        {6, " Гонки ", "Cyrillic section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Selecting the row acts as the click: the selected name, the description and the title
        // must all follow it.
        form().modeList()->setCurrentRow(c.row);
        EXPECT_EQ(window().form().selectedMode(), c.name);
        EXPECT_EQ(form().descriptionView()->toPlainText(), c.description);
        EXPECT_EQ(window().windowTitle(),
                  QStringLiteral("CORVANEL v4.3 - мод: ''%1''").arg(c.name));
    }
}

// The list box over names kept end to end: appending to a filled list keeps the order, empty
// names stay items, the header line can be dropped, and clearing leaves no selection.
TEST(ModeListBoxTest, AppendsInOrderAndClearsWithTheSelection) {
    // ModeNames is filled from UTF-16 names, and removeFirst drops the header, as the file loader
    // does with the first line.
    ModeNames first;
    for (const char16_t* name : {u"Список модов", u"dm", u""}) first.append(QStringView(name));
    first.removeFirst();
    ModeNames second;
    second.append(u"гонки");

    ModeListBox box;
    box.addItems(first);
    box.addItems(second);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.text(0), "dm");
    EXPECT_EQ(box.text(1), "");
    EXPECT_EQ(box.text(2), "гонки");
    // The model's data must agree with text(), so a view reading the model shows the same names.
    EXPECT_EQ(box.model()->index(2, 0).data().toString(), "гонки");
    // A row past the end gives an empty text rather than failing.
    EXPECT_EQ(box.text(3), "");

    box.setCurrentRow(2);
    EXPECT_EQ(box.selectedRow(), 2);
    box.clear();
    EXPECT_EQ(box.count(), 0);
    // After clear(), selectedRow() reports -1 even though row 2 was selected.
    EXPECT_EQ(box.selectedRow(), -1);
}

}  // namespace
