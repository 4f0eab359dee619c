// Installing a mode: choosing the .amx file, the install commands that follow the choice,
// and the copy into gamemodes with its record in mode.txt and its placeholder description.

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <string>

#include "corvanel/catalogue/descriptions.h"
#include "corvanel/catalogue/installation.h"
#include "corvanel/catalogue/mode_list_box.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/immutable.h"
#include "tests/support/temp_folder.h"
#include "ui_Form1.h"

using namespace corvanel;
namespace fs = std::filesystem;

namespace {

// "нет описания" in windows-1251.
const std::string kNoDescription = "\xed\xe5\xf2 \xee\xef\xe8\xf1\xe0\xed\xe8\xff";
const std::string kModeList = "Список модов\r\nrace\r\n";

class InstallationTest : public testsupport::CorvanelTest {
protected:
    InstallationTest() {
        makeServerFolder(kModeList, "[race]\r\ndesc=Race\r\n");
        fs::create_directory(services->programFolder / "gamemodes");
    }

    Ui::Form1& ui() { return window().ui(); }

    // A mode file in a folder outside the program folder.
    QString modeFile(const std::string& name, const std::string& bytes = "AMX mode code") {
        const fs::path path = mods_.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return QString::fromStdString(path.string());
    }

    void choose(const QString& path) {
        fileChooser.answer = path;
        ui().Command6->click();
    }

    bool installEnabled() { return ui().Command7->isEnabled() && ui().mode_install->isEnabled(); }
    bool installDisabled() {
        return !ui().Command7->isEnabled() && !ui().mode_install->isEnabled();
    }

    std::string gameMode(const std::string& name) { return readFile("gamemodes/" + name); }

    testsupport::TempFolder mods_;
};

TEST_F(InstallationTest, ChoosingAFileTakesItsPathFileNameAndModeName) {
    ASSERT_TRUE(installDisabled());
    const QString path = modeFile("dm.amx");
    choose(path);

    ASSERT_EQ(fileChooser.asked.size(), 1u);
    EXPECT_EQ(fileChooser.asked[0].title, "Открыть AMX-файл...");
    EXPECT_EQ(fileChooser.asked[0].filterName, "Файлы модов GTA-SAMP");
    EXPECT_EQ(fileChooser.asked[0].pattern, "*.amx");
    EXPECT_EQ(ui().Label11->text(), path);
    EXPECT_EQ(ui().File2->text(), "dm.amx");
    EXPECT_EQ(ui().Label12->text(), "dm");
    EXPECT_TRUE(installEnabled());

    // Cancelling the dialog keeps the choice.
    fileChooser.answer.clear();
    ui().open_amx->trigger();
    EXPECT_EQ(fileChooser.asked.size(), 2u);
    EXPECT_EQ(ui().Label11->text(), path);
    EXPECT_EQ(ui().Label12->text(), "dm");
    EXPECT_TRUE(installEnabled());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(InstallationTest, TheModeNameIsTheFileNameLessItsLastFourCharacters) {
    struct Case {
        const char* file;
        QString modeName;
    };
    const Case cases[] = {
        {"mode.pwn.x", "mode.p"},  // the extension is not tested
        {".amx", ""},
        {"дм.amx", "дм"},
        {"d m.AMX", "d m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        choose(modeFile(c.file));
        EXPECT_EQ(ui().File2->text(), QString::fromUtf8(c.file));
        EXPECT_EQ(ui().Label12->text(), c.modeName);
        EXPECT_TRUE(installEnabled());
    }
}

TEST_F(InstallationTest, AFileNameWithoutAUsableModeNameDropsTheEarlierChoice) {
    // Too short for a mode name, or a name that one line of mode.txt in the ANSI code page
    // cannot hold.
    for (const char* file : {"abc", "a\rb.amx", "a\nb.amx", "日本.amx"}) {
        SCOPED_TRACE(file);
        choose(modeFile("dm.amx"));
        ASSERT_TRUE(installEnabled());
        choose(modeFile(file));
        EXPECT_EQ(ui().Label11->text(), "");
        EXPECT_EQ(ui().File2->text(), "");
        EXPECT_EQ(ui().Label12->text(), "");
        EXPECT_TRUE(installDisabled());

        // The disabled commands do nothing, and the handler itself refuses too.
        ui().mode_install->trigger();
        ui().Command7->click();
        install_mode(window().form(), *services);
        EXPECT_EQ(readFile("mode.txt"), kModeList);
        EXPECT_TRUE(fs::is_empty(services->programFolder / "gamemodes"));
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(InstallationTest, InstallCopiesRecordsAndDescribesTheModeWithoutReloadingTheList) {
    writeFile("description.ini", "[race]\r\ndesc=Race\r\n[dm]\r\ndesc=old\r\n");
    choose(modeFile("dm.amx", std::string("AMX\x00\x01 dm", 9)));
    ui().Command7->click();

    EXPECT_EQ(gameMode("dm.amx"), std::string("AMX\x00\x01 dm", 9));
    EXPECT_EQ(readFile("mode.txt"), kModeList + "\rdm\r\n");
    EXPECT_EQ(readFile("description.ini"),
              "[race]\r\ndesc=Race\r\n[dm]\r\ndesc=" + kNoDescription + "\r\n");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "CORVANEL");
    EXPECT_EQ(messages.shown[0].text, "Мод ''dm'' успешно добавлен в список!");
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Information);
    EXPECT_EQ(ui().List1->count(), 1);
    EXPECT_EQ(ui().Label4->text(), "Количество модов: 1");
    EXPECT_TRUE(installEnabled());

    // The menu twin installs the same file again: a second record.
    ui().mode_install->trigger();
    EXPECT_EQ(readFile("mode.txt"), kModeList + "\rdm\r\n\rdm\r\n");
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(installEnabled());

    ui().Command1->click();
    EXPECT_EQ(ui().Label4->text(), "Количество модов: 5");
    QStringList items;
    for (int row = 0; row < ui().List1->count(); ++row) items.append(ui().List1->text(row));
    EXPECT_EQ(items, QStringList({"race", "", "dm", "", "dm"}));
    ui().List1->setCurrentRow(2);
    EXPECT_EQ(ui().Text3->toPlainText(), "нет описания");
}

TEST_F(InstallationTest, CyrillicAndEmptyNamesAreRecordedInTheCodePage) {
    choose(modeFile("дм.amx"));
    ui().Command7->click();
    EXPECT_TRUE(fs::exists(services->programFolder / "gamemodes" / "дм.amx"));
    choose(modeFile(".amx"));
    ui().Command7->click();
    EXPECT_TRUE(fs::exists(services->programFolder / "gamemodes" / ".amx"));
    EXPECT_EQ(readFile("mode.txt"), kModeList + "\r\xe4\xec\r\n" + "\r\r\n");
    EXPECT_EQ(read_description(*services, "дм", "desc"), "нет описания");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Мод '''' успешно добавлен в список!");
}

TEST_F(InstallationTest, AModeListDeletedAfterStartUpIsCreatedWithTheRecord) {
    choose(modeFile("dm.amx"));
    fs::remove(services->programFolder / "mode.txt");
    ui().Command7->click();
    EXPECT_EQ(readFile("mode.txt"), "\rdm\r\n");
    ui().Command1->click();
    EXPECT_EQ(ui().Label4->text(), "Количество модов: 1");
    EXPECT_EQ(ui().List1->text(0), "dm");
}

TEST_F(InstallationTest, AFileChosenInsideGamemodesStaysIntactAndIsRegistered) {
    const std::string bytes("AMX\x00\x02 in place", 13);
    writeFile("gamemodes/dm.amx", bytes);
    choose(QString::fromStdString((services->programFolder / "gamemodes" / "dm.amx").string()));
    ui().Command7->click();
    EXPECT_EQ(gameMode("dm.amx"), bytes);
    EXPECT_EQ(readFile("mode.txt"), kModeList + "\rdm\r\n");
    EXPECT_EQ(read_description(*services, "dm", "desc"), "нет описания");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Information);
}

TEST_F(InstallationTest, AFailingStepEndsTheInstallSilently) {
    const fs::path gamemodes = services->programFolder / "gamemodes";
    const std::string descriptions = "[race]\r\ndesc=Race\r\n";

    // Copy fails: nothing else happens.
    const QString source = modeFile("dm.amx");
    choose(source);
    fs::remove(fs::path(source.toStdString()));
    ui().Command7->click();
    EXPECT_FALSE(fs::exists(gamemodes / "dm.amx"));

    choose(modeFile("dm.amx"));
    fs::rename(gamemodes, services->programFolder / "elsewhere");
    ui().Command7->click();
    fs::rename(services->programFolder / "elsewhere", gamemodes);
    EXPECT_FALSE(fs::exists(gamemodes / "dm.amx"));

    writeFile("gamemodes/dm.amx", "old");
    {
        const testsupport::ImmutableGuard guard(gamemodes / "dm.amx");
        ASSERT_TRUE(guard.active());
        ui().Command7->click();
    }
    EXPECT_EQ(gameMode("dm.amx"), "old");
    EXPECT_EQ(readFile("mode.txt"), kModeList);
    EXPECT_EQ(readFile("description.ini"), descriptions);

    // mode.txt cannot be opened: the copy stays, list and description are not touched.
    {
        const testsupport::ImmutableGuard guard(services->programFolder / "mode.txt");
        ASSERT_TRUE(guard.active());
        ui().Command7->click();
    }
    EXPECT_EQ(gameMode("dm.amx"), "AMX mode code");
    EXPECT_EQ(readFile("mode.txt"), kModeList);
    EXPECT_EQ(readFile("description.ini"), descriptions);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(installEnabled());
}

}  // namespace
