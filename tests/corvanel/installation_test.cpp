// Installing a mode: choosing the .amx file, the install commands that follow the choice,
// and the copy into gamemodes with its record in mode.txt and its placeholder description.

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "corvanel/catalogue/descriptions.h"
#include "corvanel/catalogue/installation.h"
#include "corvanel/catalogue/mode_list_box.h"
#include "corvanel/common/file_error_reason.h"
#include "platform/files.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/immutable.h"
#include "tests/support/temp_folder.h"
#include "ui_Form1.h"

using namespace corvanel;
namespace fs = std::filesystem;

namespace {

// "нет описания" in windows-1251.
const std::string kNoDescription = "\xed\xe5\xf2 \xee\xef\xe8\xf1\xe0\xed\xe8\xff";
// A header line and one mode; tests that append a record expect this text followed by the record.
const std::string kModeList = "Список модов\r\nrace\r\n";

class InstallationTest : public testsupport::CorvanelTest {
protected:
    InstallationTest() {
        makeServerFolder(kModeList, "[race]\r\ndesc=Race\r\n");
        // The copy target folder exists from the start; the failure tests remove and recreate it.
        fs::create_directory(services->programFolder / "gamemodes");
    }

    Ui::Form1& ui() { return window().ui(); }

    // A mode file in a folder outside the program folder.
    QString modeFile(const std::string& name, const std::string& bytes = "AMX mode code") {
        // Each file is written into mods_, a temporary folder outside the program folder, so the
        // install has to copy it in.
        const fs::path path = mods_.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return QString::fromStdString(path.string());
    }

    void choose(const QString& path) {
        // fileChooser returns this path when the command asks; an empty answer acts as a cancelled
        // dialog.
        fileChooser.answer = path;
        ui().Command6->click();
    }

    // Button and menu action must agree; installDisabled is not the negation of installEnabled, so
    // a mixed state fails both checks.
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
    // Label11 holds the full path, File2 the file name and Label12 the mode name.
    EXPECT_EQ(ui().Label11->text(), path);
    EXPECT_EQ(ui().File2->text(), "dm.amx");
    EXPECT_EQ(ui().Label12->text(), "dm");
    EXPECT_TRUE(installEnabled());

    // Cancelling the dialog keeps the choice.
    fileChooser.answer.clear();
    // The menu action asks through the same chooser, so the count of questions reaches two.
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
    // Four characters are cut whatever they are: mode.pwn.x (10 characters) gives mode.p, .amx
    // gives an empty name, and characters rather than bytes count, so дм.amx gives дм.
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

TEST_F(InstallationTest, AFileNameWithoutAUsableModeNameIsRefusedWithItsReason) {
    // Too short for a mode name, or a name that one line of mode.txt in the ANSI code page
    // cannot hold.
    const QString lineBreak =
        "Файл нельзя установить: в его имени есть перенос строки, а имя мода "
        "должно умещаться в одну строку списка!";
    struct Case {
        const char* file;
        QString message;
    };
    const Case cases[] = {
        {"abc",
         "Файл ''abc'' нельзя установить: имя мода — это имя файла без последних четырёх "
         "символов, а имя файла короче четырёх символов!"},
        {"a\rb.amx", lineBreak},
        {"a\nb.amx", lineBreak},
        {"日本.amx",
         "Файл ''日本.amx'' нельзя установить: в имени мода есть символы, которых "
         "нет в кодировке windows-1251!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.shown.clear();
        // A valid file is chosen first and install enabled, so the refused choice has an earlier
        // one to drop.
        choose(modeFile("dm.amx"));
        ASSERT_TRUE(installEnabled());
        // abc is shorter than the four cut characters, CR or LF would split the record over lines,
        // and the last name has characters outside the code page.
        choose(modeFile(c.file));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Warning);
        // The earlier choice is dropped, so no install can pair this file with its name.
        EXPECT_EQ(ui().Label11->text(), "");
        EXPECT_EQ(ui().File2->text(), "");
        EXPECT_EQ(ui().Label12->text(), "");
        EXPECT_TRUE(installDisabled());

        // The disabled commands do nothing, and the handler itself refuses too.
        ui().mode_install->trigger();
        ui().Command7->click();
        // Calling the handler directly bypasses the disabled controls; it must refuse without a
        // second message, since the count stays at one.
        installMode(window().form(), *services);
        EXPECT_EQ(readFile("mode.txt"), kModeList);
        EXPECT_TRUE(fs::is_empty(services->programFolder / "gamemodes"));
        EXPECT_EQ(messages.shown.size(), 1u);
    }
}

TEST_F(InstallationTest, InstallCopiesRecordsAndDescribesTheModeWithoutReloadingTheList) {
    writeFile("description.ini", "[race]\r\ndesc=Race\r\n[dm]\r\ndesc=\r\n");
    // Nine bytes with a NUL and a 0x01 check that the copy is byte for byte.
    choose(modeFile("dm.amx", std::string("AMX\x00\x01 dm", 9)));
    ui().Command7->click();

    EXPECT_EQ(gameMode("dm.amx"), std::string("AMX\x00\x01 dm", 9));
    // mode.txt ends in CR LF, so the record is appended as dm CR LF.
    EXPECT_EQ(readFile("mode.txt"), kModeList + "dm\r\n");
    // An empty description is none: the placeholder takes its place.
    EXPECT_EQ(readFile("description.ini"),
              "[race]\r\ndesc=Race\r\n[dm]\r\ndesc=" + kNoDescription + "\r\n");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "CORVANEL");
    EXPECT_EQ(messages.shown[0].text, "Мод ''dm'' успешно добавлен в список!");
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Information);
    // The install does not reload the list: it still shows one mode until Command1 reloads it.
    EXPECT_EQ(ui().List1->count(), 1);
    EXPECT_EQ(ui().Label4->text(), "Количество модов: 1");
    EXPECT_TRUE(installEnabled());

    ui().Command1->click();
    EXPECT_EQ(ui().Label4->text(), "Количество модов: 2");
    QStringList items;
    for (int row = 0; row < ui().List1->count(); ++row) items.append(ui().List1->text(row));
    EXPECT_EQ(items, QStringList({"race", "dm"}));
    ui().List1->setCurrentRow(1);
    // The placeholder is stored as code-page bytes and shown decoded.
    EXPECT_EQ(ui().Text3->toPlainText(), "нет описания");
}

TEST_F(InstallationTest, AListedModeInstalledAgainIsReplacedAndKeepsItsListingAndDescription) {
    writeFile("gamemodes/race.amx", "old version");
    const std::string descriptions = "[race]\r\ndesc=\xc3\xee\xed\xea\xe8\r\n";
    writeFile("description.ini", descriptions);
    choose(modeFile("race.amx", "new version"));
    // Installing through the button and then the menu action reports the update twice; neither
    // adds a second record nor touches the description.
    ui().Command7->click();
    ui().mode_install->trigger();

    EXPECT_EQ(gameMode("race.amx"), "new version");
    EXPECT_EQ(readFile("mode.txt"), kModeList);
    EXPECT_EQ(readFile("description.ini"), descriptions);
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const auto& shown : messages.shown) {
        EXPECT_EQ(shown.text, "Мод ''race'' уже есть в списке: его файл успешно обновлён!");
        EXPECT_EQ(shown.icon, platform::MessageIcon::Information);
    }
}

// The record closes the file's last line only where it has no line end, so an install never
// adds an empty item; a file of the old record format keeps reading as before.
TEST_F(InstallationTest, RecordsFollowTheFilesLastLine) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;  // after installing dm, then ctf
        QStringList items;
    };
    // Records end in CR LF; when the last line has no line end, a lone CR closes it before the
    // first record, so header\r\nrace becomes header\r\nrace\rdm\r\nctf\r\n.
    const Case cases[] = {
        {"final CR LF",
         "header\r\nrace\r\n",
         "header\r\nrace\r\ndm\r\nctf\r\n",
         {"race", "dm", "ctf"}},
        {"no final line end",
         "header\r\nrace",
         "header\r\nrace\rdm\r\nctf\r\n",
         {"race", "dm", "ctf"}},
        {"final lone CR", "header\rrace\r", "header\rrace\rdm\r\nctf\r\n", {"race", "dm", "ctf"}},
        {"old records",
         "\rrace\r\n\rsumo\r\n",
         "\rrace\r\n\rsumo\r\ndm\r\nctf\r\n",
         {"race", "", "sumo", "dm", "ctf"}},
        {"empty file", "", "\rdm\r\nctf\r\n", {"dm", "ctf"}},
        {"header only", "header", "header\rdm\r\nctf\r\n", {"dm", "ctf"}},
        // A lone LF after the last CR is a character of that line, which has no line end.
        {"LF inside the last line",
         "header\r\nrace\n",
         "header\r\nrace\n\rdm\r\nctf\r\n",
         {"race\n", "dm", "ctf"}},
    };
    // Cases share the fixture, so gamemodes already holds dm.amx and ctf.amx after the first; each
    // case rewrites mode.txt, so the modes are not listed yet and are recorded again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("mode.txt", c.before);
        for (const char* mode : {"dm.amx", "ctf.amx"}) {
            choose(modeFile(mode));
            ui().Command7->click();
        }
        // For an empty file the record starts with a lone CR, leaving an empty first line in the
        // header's place, which is why only dm and ctf are listed.
        EXPECT_EQ(readFile("mode.txt"), c.after);
        // Reloading with Command1 reads the list back; in the old format the CR LF CR between race
        // and sumo yields an empty item.
        ui().Command1->click();
        QStringList items;
        for (int row = 0; row < ui().List1->count(); ++row) items.append(ui().List1->text(row));
        EXPECT_EQ(items, c.items);
    }
}

TEST_F(InstallationTest, ALinuxModeListGetsLinuxRecords) {
    // No CR at all: LFs end its lines, and the records keep it so.
    for (const char* before : {"header\nrace\n", "header\nrace"}) {
        SCOPED_TRACE(before);
        writeFile("mode.txt", before);
        for (const char* mode : {"dm.amx", "ctf.amx"}) {
            choose(modeFile(mode));
            ui().Command7->click();
        }
        EXPECT_EQ(readFile("mode.txt"), "header\nrace\ndm\nctf\n");
    }
}

TEST_F(InstallationTest, CyrillicAndEmptyNamesAreRecordedInTheCodePage) {
    choose(modeFile("дм.amx"));
    ui().Command7->click();
    // The file keeps its Unicode name on disk, while mode.txt records дм as two code-page bytes
    // and the nameless .amx as an empty line.
    EXPECT_TRUE(fs::exists(services->programFolder / "gamemodes" / "дм.amx"));
    choose(modeFile(".amx"));
    ui().Command7->click();
    EXPECT_TRUE(fs::exists(services->programFolder / "gamemodes" / ".amx"));
    EXPECT_EQ(readFile("mode.txt"), kModeList + "\xe4\xec\r\n" + "\r\n");
    // The placeholder description is written for the Cyrillic name too.
    EXPECT_EQ(readDescription(*services, "дм", "desc"), "нет описания");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Мод '''' успешно добавлен в список!");
}

TEST_F(InstallationTest, AModeListDeletedAfterStartUpIsCreatedWithTheRecord) {
    choose(modeFile("dm.amx"));
    // Removed after the choice, so the install finds no list and creates one as for an empty file,
    // starting the record with a CR.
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
    // Source and target are the same file: the install must not truncate it, and it still records
    // the mode and writes the placeholder.
    ui().Command7->click();
    EXPECT_EQ(gameMode("dm.amx"), bytes);
    EXPECT_EQ(readFile("mode.txt"), kModeList + "dm\r\n");
    EXPECT_EQ(readDescription(*services, "dm", "desc"), "нет описания");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Information);
}

// An install with one of its steps broken, and what it must say and leave behind.
using Guard = std::unique_ptr<testsupport::ImmutableGuard>;
struct FailureCase {
    const char* name;
    // Breaks one step before the click; returns a guard to keep alive during the click, or null
    // when the break is made with plain file operations.
    std::function<Guard()> breakIt;
    QString message;
    std::string amx;  // gamemodes/dm.amx afterwards: "<none>", "<link>" or its content
    // Expected mode.txt afterwards: its content, or <folder> or <link> when something else stands
    // there.
    std::string modeList;
};

const QString kNotCopied = "Не удалось скопировать файл ''dm.amx'' в папку ''gamemodes'': ";
const QString kNotListed =
    "Файл ''dm.amx'' скопирован в папку ''gamemodes'', но мод ''dm'' "
    "не удалось добавить в список ''mode.txt'': ";
const std::string kDescriptions = "[race]\r\ndesc=Race\r\n";

class InstallFailureTest : public InstallationTest {
protected:
    void run(const FailureCase& c) {
        const fs::path folder = services->programFolder;
        const fs::path gamemodes = folder / "gamemodes";
        // remove_all, since an earlier case may have left a folder or a link at mode.txt.
        fs::remove_all(folder / "mode.txt");
        writeFile("mode.txt", kModeList);
        writeFile("description.ini", kDescriptions);
        // gamemodes is recreated empty so that no file, link or protected copy from an earlier
        // case remains.
        fs::remove_all(gamemodes);
        fs::create_directory(gamemodes);
        messages.shown.clear();
        // Chosen before any step is broken, so the source-gone case removes the file after the
        // chooser has accepted it.
        choose(modeFile("dm.amx"));
        {
            // Scoped to the click, so the guard is gone before the checks and before the next
            // case.
            const Guard guard = c.breakIt();
            if (guard) {
                ASSERT_TRUE(guard->active());
            }
            ui().Command7->click();
        }
        // Puts back the gamemodes folder that the gamemodes-missing case moved away.
        if (fs::exists(folder / "elsewhere")) fs::rename(folder / "elsewhere", gamemodes);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Critical);
        // Links are tested first because is_directory and exists follow a link to its target.
        const auto state = [&](const fs::path& path, const std::string& name) {
            if (fs::is_symlink(path)) return std::string("<link>");
            if (fs::is_directory(path)) return std::string("<folder>");
            return fs::exists(path) ? readFile(name) : std::string("<none>");
        };
        EXPECT_EQ(state(gamemodes / "dm.amx", "gamemodes/dm.amx"), c.amx);
        EXPECT_EQ(state(folder / "mode.txt", "mode.txt"), c.modeList);
        // No case changes description.ini: each stops the install at or before that step, or fails
        // writing it.
        EXPECT_EQ(readFile("description.ini"), kDescriptions);
        // The choice survives a failed install, so the user can try again.
        EXPECT_TRUE(installEnabled());
    }
};

// Every failing step says which step failed and what was left done, with the critical icon,
// and leaves the files of the later steps untouched.
TEST_F(InstallFailureTest, AFailingStepSaysWhichAndWhatWasLeftDone) {
    const fs::path folder = services->programFolder;
    const fs::path gamemodes = folder / "gamemodes";
    const QString noAccess = fileErrorReason(EPERM);  // the immutable attribute
    // Steps run in order copy, record, describe: a failed copy ends with the mode not installed, a
    // failed record with no description written, and a failed description after the mode was
    // listed.
    const FailureCase cases[] = {
        {"source gone",
         [&] {
             // The source is removed after it was chosen, so the copy meets ENOENT.
             fs::remove(mods_.path() / "dm.amx");
             return Guard();
         },
         kNotCopied + fileErrorReason(ENOENT) + ". Мод не установлен!", "<none>", kModeList},
        {"gamemodes missing",
         [&] {
             // Moved rather than deleted, so run() can put it back.
             fs::rename(gamemodes, folder / "elsewhere");
             return Guard();
         },
         kNotCopied + fileErrorReason(ENOENT) + ". Мод не установлен!", "<none>", kModeList},
        {"target write-protected",
         [&] {
             // An existing target protected against writes keeps its old content.
             writeFile("gamemodes/dm.amx", "old");
             return std::make_unique<testsupport::ImmutableGuard>(gamemodes / "dm.amx");
         },
         kNotCopied + noAccess + ". Мод не установлен!", "old", kModeList},
        {"mode.txt write-protected",
         [&] { return std::make_unique<testsupport::ImmutableGuard>(folder / "mode.txt"); },
         kNotListed + noAccess + ". Описание не записано!", "AMX mode code", kModeList},
        {"a folder in mode.txt's place",
         [&] {
             fs::remove(folder / "mode.txt");
             // A folder where mode.txt should be makes the record fail with EISDIR.
             fs::create_directory(folder / "mode.txt");
             return Guard();
         },
         kNotListed + fileErrorReason(EISDIR) + ". Описание не записано!", "AMX mode code",
         "<folder>"},
        {"description.ini write-protected",
         [&] { return std::make_unique<testsupport::ImmutableGuard>(folder / "description.ini"); },
         "Мод ''dm'' добавлен в список, но не удалось сохранить описание к моду в "
         "''description.ini'': " +
             noAccess + "!",
         "AMX mode code", kModeList + "dm\r\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
    }
}

// As root, a symbolic link of another user in the place of mode.txt or of the installed mode
// is not written through: the step is refused and names the link.
TEST_F(InstallFailureTest, ALinkOfAnotherUserIsNotWrittenThrough) {
    // Giving the link an owner other than root takes root; without it the test is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
    const fs::path folder = services->programFolder;
    const testsupport::TempFolder elsewhere;
    const fs::path victim = elsewhere.path() / "victim";
    // Refills the victim file outside the program folder and puts a link to it at the step's
    // target; lchown changes the link itself, not the victim.
    const auto plantLink = [&](const fs::path& link) {
        std::ofstream(victim, std::ios::binary | std::ios::trunc) << "root's own file";
        fs::remove(link);
        fs::create_symlink(victim, link);
        EXPECT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
        return Guard();
    };
    const QString foreignLink = fileErrorReason(ELOOP);
    const FailureCase cases[] = {
        {"gamemodes/dm.amx", [&] { return plantLink(folder / "gamemodes" / "dm.amx"); },
         kNotCopied + foreignLink + ". Мод не установлен!", "<link>", kModeList},
        {"mode.txt", [&] { return plantLink(folder / "mode.txt"); },
         kNotListed + foreignLink + ". Описание не записано!", "AMX mode code", "<link>"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
        // The victim's content is unchanged, so nothing was written through the link.
        EXPECT_EQ(platform::readFile(victim), "root's own file");
    }
}

}  // namespace
