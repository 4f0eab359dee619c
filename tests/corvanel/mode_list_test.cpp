// The mode list: mode.txt as List1 and its count in Label4, the two files start-up requires,
// the refresh twins, and what a click on a mode shows.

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
#include "tests/support/without_file_override.h"
#include "ui_Form1.h"

using namespace corvanel;

namespace {

QStringList listItems(const Ui::Form1& ui) {
    QStringList items;
    for (int row = 0; row < ui.List1->count(); ++row) items.append(ui.List1->text(row));
    return items;
}

class ModeListTest : public testsupport::CorvanelTest {
protected:
    Ui::Form1& ui() { return window().ui(); }
};

struct ModeListCase {
    const char* what;
    std::string bytes;
    QStringList items;
};

std::string manyNames(int count) {
    std::string bytes = "header\r\n";
    for (int i = 0; i < count; ++i) bytes += "mode" + std::to_string(i) + "\r\n";
    return bytes;
}

QStringList manyItems(int count) {
    QStringList items;
    for (int i = 0; i < count; ++i) items.append(QStringLiteral("mode%1").arg(i));
    return items;
}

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
    makeServerFolder();
    for (const ModeListCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("mode.txt", c.bytes);
        ui().Command1->click();
        EXPECT_EQ(listItems(ui()), c.items);
        EXPECT_EQ(ui().Label4->text(), QStringLiteral("Количество модов: %1").arg(c.items.size()));
        EXPECT_EQ(selectedModeName(window().form()), QString());
    }
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(programEnd.ended, 0);
}

TEST_F(ModeListTest, StartUpAndButtonCountWithOneSpellingTheMenuWithTheOther) {
    makeServerFolder("h\r\ndm\r\nrace\r\ntdm\r\n");
    ASSERT_EQ(startWindow(), StartupResult::Shown);
    EXPECT_EQ(ui().Label4->text(), "Количество модов: 3");
    EXPECT_EQ(listItems(ui()), QStringList({"dm", "race", "tdm"}));

    ui().update_list->trigger();
    EXPECT_EQ(ui().Label4->text(), "Колличество модов: 3");
    EXPECT_EQ(listItems(ui()), QStringList({"dm", "race", "tdm"}));  // emptied, not doubled

    ui().Command1->click();
    EXPECT_EQ(ui().Label4->text(), "Количество модов: 3");
    EXPECT_EQ(listItems(ui()), QStringList({"dm", "race", "tdm"}));
}

TEST_F(ModeListTest, RefreshShowsTheFileAnewAndKeepsTheShownDescription) {
    makeServerFolder("h\r\ndm\r\n", "[dm]\r\ndesc=Deathmatch\r\n");
    ui().List1->setCurrentRow(0);
    writeFile("mode.txt", "h\r\nrace\r\ndm\r\n");
    // The description file is not required by a refresh.
    std::filesystem::remove(services->programFolder / "description.ini");
    ui().Command1->click();
    EXPECT_EQ(listItems(ui()), QStringList({"race", "dm"}));
    EXPECT_EQ(selectedModeName(window().form()), QString());
    EXPECT_EQ(ui().Text3->toPlainText(), "Deathmatch");
    EXPECT_EQ(window().windowTitle(), "CORVANEL v4.3 - мод: ''dm''");
    EXPECT_TRUE(messages.shown.empty());
}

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
        makeServerFolder("h\r\ndm\r\n");
        const std::filesystem::path missing = services->programFolder / c.missing;
        std::filesystem::remove(missing);
        if (c.asFolder) std::filesystem::create_directory(missing);
        messages.shown.clear();
        programEnd.ended = 0;

        restart();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, "CORVANEL");
        EXPECT_EQ(messages.shown[0].text, c.text);
        EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Critical);
        EXPECT_EQ(programEnd.ended, 1);
        EXPECT_EQ(ui().List1->count(), 0);
        if (c.asFolder) std::filesystem::remove(missing);
    }
}

// A mode.txt that is there but cannot be read: said at start-up and on both refreshes, the
// list empty with the count 0, the program going on and the file untouched.
TEST_F(ModeListTest, UnreadableModeListIsReportedAndListsNothing) {
    makeServerFolder("h\r\ndm\r\n");
    const std::filesystem::path modeList = services->programFolder / "mode.txt";
    std::filesystem::permissions(modeList, std::filesystem::perms::none);
    const testsupport::WithoutFileOverride asUser;
    if (::geteuid() == 0 && !asUser.active()) GTEST_SKIP() << "cannot drop root's file override";
    const QString unreadable = QStringLiteral(
        "Файл ''mode.txt'' не удаётся прочитать: нет доступа: не хватает прав или файл защищён от "
        "записи!");

    const std::function<void()> loads[] = {[&] { ASSERT_EQ(startWindow(), StartupResult::Shown); },
                                           [&] { ui().Command1->click(); },
                                           [&] { ui().update_list->trigger(); }};
    for (const auto& load : loads) {
        messages.shown.clear();
        load();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, "CORVANEL");
        EXPECT_EQ(messages.shown[0].text, unreadable);
        EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Critical);
        EXPECT_EQ(ui().List1->count(), 0);
        EXPECT_TRUE(ui().Label4->text().endsWith(": 0"));
    }
    EXPECT_EQ(programEnd.ended, 0);
    std::filesystem::permissions(modeList, std::filesystem::perms::owner_read);
    EXPECT_EQ(readFile("mode.txt"), "h\r\ndm\r\n");
}

TEST_F(ModeListTest, RefreshEndsTheProgramWhenModeListIsGone) {
    makeServerFolder("h\r\ndm\r\n");
    ASSERT_EQ(startWindow(), StartupResult::Shown);
    std::filesystem::remove(services->programFolder / "mode.txt");
    ui().update_list->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Файл ''mode.txt'' отсутствует!");
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Critical);
    EXPECT_EQ(programEnd.ended, 1);
    // The program would be gone by now: the list is left as it was.
    EXPECT_EQ(listItems(ui()), QStringList({"dm"}));
    EXPECT_EQ(ui().Label4->text(), "Количество модов: 1");
}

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
        ui().List1->setCurrentRow(c.row);
        EXPECT_EQ(selectedModeName(window().form()), c.name);
        EXPECT_EQ(ui().Text3->toPlainText(), c.description);
        EXPECT_EQ(window().windowTitle(),
                  QStringLiteral("CORVANEL v4.3 - мод: ''%1''").arg(c.name));
    }
}

}  // namespace
