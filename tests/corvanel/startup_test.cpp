// Start-up of the main window: the Settings record from the store with its defaults, the
// fields stored at every change, the second instance.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>

#include <sys/stat.h>

#include "corvanel/settings/settings_record.h"
#include "corvanel/settings/settings_store.h"
#include "tests/support/corvanel_fixture.h"
#include "ui_Form1.h"

using namespace corvanel;

namespace {

// Helpers for the start-up tests: they put values straight into the settings store under the
// LocalMachine root and read a setting's edit box back by the name its value is stored under.
class StartupTest : public testsupport::CorvanelTest {
protected:
    void store(const QString& name, const QString& text) {
        writeRegString(registry, platform::RootKey::LocalMachine, kSettingsKey, name, text);
    }
    // Writes a value of any type from raw bytes, so a test can plant values that are not plain
    // strings or that hold an embedded NUL; the length comes from data.size(), so bytes after a
    // NUL are kept.
    void storeRaw(const char* name, std::uint32_t type, const std::string& data) {
        platform::RegHandle key = 0;
        registry.createKey(platform::RootKey::LocalMachine, "software\\drelwick\\Corvanel\\0.3a",
                           &key);
        registry.setValue(key, name, type, data.data(), static_cast<std::uint32_t>(data.size()));
        registry.closeKey(key);
    }
    // textField maps the stored value name to a pointer to a member of the Ui form; the edit box
    // is reached through window().ui(), so a test names the setting as it is stored rather than by
    // its widget.
    QString text(const char* valueName) {
        return (window().ui().*textField(QString::fromLatin1(valueName)).edit)->text();
    }
};

TEST_F(StartupTest, FirstStartShowsEveryDefaultAndStoresThreeValues) {
    makeServerFolder();
    // The store is empty at this point, so every field below shows its default.
    ASSERT_EQ(startWindow(), StartupResult::Shown);
    Ui::Form1& ui = window().ui();
    EXPECT_EQ(ui.Text1->text(), "Main");
    EXPECT_EQ(ui.Text2->text(), "32");
    EXPECT_EQ(ui.Combo1->currentText(), "Локальная сеть");
    EXPECT_EQ(ui.Text4->text(), kDefaultSite);
    EXPECT_EQ(ui.Text4->cursorPosition(), 0);  // the address shows from its start
    EXPECT_EQ(ui.Text5->text(), "xslbfx ucxzs ruvhskau");
    EXPECT_EQ(ui.Text5->echoMode(), QLineEdit::Password);
    EXPECT_EQ(ui.Text6->text(), "");
    EXPECT_EQ(ui.Text7->text(), "10");
    EXPECT_EQ(ui.Text8->text(), "40");
    EXPECT_EQ(ui.Text9->text(), "40");
    EXPECT_EQ(ui.Text10->text(), "40");
    EXPECT_EQ(ui.Text11->text(), "300");
    EXPECT_EQ(ui.Text12->text(), "500");
    EXPECT_TRUE(ui.Check1->isChecked());
    EXPECT_TRUE(ui.Check1->isEnabled());
    EXPECT_EQ(ui.Combo1->count(), 2);
    EXPECT_EQ(ui.Combo1->itemText(0), "Локальная сеть");
    EXPECT_EQ(ui.Combo1->itemText(1), "Интернет");
    EXPECT_FALSE(ui.Command7->isEnabled());
    EXPECT_FALSE(ui.mode_install->isEnabled());
    EXPECT_EQ(ui.Text3->toPlainText(), "");
    EXPECT_FALSE(ui.Label6->text().isEmpty());
    EXPECT_EQ(ui.Label6->text(), ui.Label9->text());
    EXPECT_EQ(window().windowTitle(), "CORVANEL v4.3a");
    EXPECT_TRUE(messages.shown.empty());

    // Only the install path, the connection type and the start option are written on a first
    // start; hostname stays absent, which storedSetting reports as "<missing>".
    EXPECT_EQ(storedSetting("InstallPath"),
              QString::fromStdString(services->programFolder.string()));
    EXPECT_EQ(storedSetting("connection"), "Локальная сеть");
    EXPECT_EQ(storedSetting("chk1"), "1");
    EXPECT_EQ(storedSetting("hostname"), "<missing>");
    // The file holds the connection type in the ANSI code page.
    EXPECT_NE(testsupport::CorvanelTest::readFile("../registry/HKEY_LOCAL_MACHINE.reg")
                  .find("\"connection\"=\"\xcb\xee\xea\xe0\xeb\xfc\xed\xe0\xff \xf1\xe5\xf2\xfc\""),
              std::string::npos);
}

TEST_F(StartupTest, StoredTextsAreShownUnchangedAndMissingOrOddOnesGiveTheDefault) {
    makeServerFolder();
    store("hostname", "   ");  // blanks are content
    store("players", "");      // empty: the default
    storeRaw("npc", platform::ValueType::Dword, std::string("\x05\0\0\0", 4));  // not a string
    storeRaw("or", platform::ValueType::ExpandString, "77");  // not a plain string
    // Seven bytes are stored: "12", a NUL, then "junk". The box shows only the text before the
    // NUL, which is "12".
    storeRaw("ir", platform::ValueType::String, std::string("12\0junk", 7));
    store("scripts", "a b");
    store("connection", "Спутник");  // neither item
    store("site", "http://x.example.org");
    EXPECT_EQ(text("hostname"), "   ");
    EXPECT_EQ(text("players"), "32");
    EXPECT_EQ(text("npc"), "10");
    EXPECT_EQ(text("or"), "40");
    EXPECT_EQ(text("ir"), "12");
    EXPECT_EQ(text("scripts"), "a b");
    EXPECT_EQ(text("site"), "http://x.example.org");
    // A stored connection text that matches neither item still becomes the combo's current text
    // instead of falling back to the default.
    EXPECT_EQ(window().ui().Combo1->currentText(), "Спутник");
}

TEST_F(StartupTest, StartOptionAndConnectionSurviveARestartButUnconfirmedEditsDoNot) {
    makeServerFolder();
    Ui::Form1& ui = window().ui();
    ui.Check1->setChecked(false);
    ui.Combo1->setCurrentIndex(1);
    // This edit is never confirmed, so after the restart Text1 shows the default "Main" again. The
    // tick and the combo choice, by contrast, were stored as they changed.
    ui.Text1->setText("never confirmed");
    restart();
    EXPECT_FALSE(window().ui().Check1->isChecked());
    EXPECT_EQ(window().ui().Combo1->currentText(), "Интернет");
    EXPECT_EQ(window().ui().Text1->text(), "Main");
    EXPECT_EQ(storedSetting("chk1"), "0");
}

TEST_F(StartupTest, TypedConnectionTextIsStoredAtEveryChange) {
    makeServerFolder();
    // Setting the edit text alone, with nothing confirmed, is enough to write the stored value.
    window().ui().Combo1->setEditText("Мой тип");
    EXPECT_EQ(storedSetting("connection"), "Мой тип");
}

TEST_F(StartupTest, StoredStartOptionOtherThanZeroOrOneTicksTheBox) {
    makeServerFolder();
    // None of these values is exactly "0" or "1"; " 0" fails because of its leading blank. Each
    // one ticks the box, and "1" is written back over it.
    for (const char* stored : {"2", "-1", "yes", " 0"}) {
        store("chk1", QString::fromLatin1(stored));
        restart();
        EXPECT_TRUE(window().ui().Check1->isChecked()) << stored;
        EXPECT_EQ(storedSetting("chk1"), "1") << stored;
    }
}

TEST_F(StartupTest, WithoutTheServerProgramTheStartOptionIsOffAndDisabled) {
    makeServerFolder("header\r\n", "", /*withServer=*/false);
    store("chk1", "1");
    ASSERT_EQ(startWindow(), StartupResult::Shown);
    EXPECT_FALSE(window().ui().Check1->isEnabled());
    EXPECT_FALSE(window().ui().Check1->isChecked());
    // The operator's stored choice waits for the server program's return.
    EXPECT_EQ(storedSetting("chk1"), "1");
}

TEST_F(StartupTest, AFolderNamedLikeTheServerProgramIsNoServer) {
    makeServerFolder("header\r\n", "", /*withServer=*/false);
    // A directory with the server program's name must not pass the existence check for the server
    // program.
    std::filesystem::create_directory(services->programFolder / "samp-server.exe");
    EXPECT_FALSE(window().ui().Check1->isEnabled());
}

TEST_F(StartupTest, ASecondInstanceIsRefusedAfterStoringItsFolder) {
    makeServerFolder();
    // Holding this lock stands for an instance that is already running.
    platform::SingleInstanceLock first(folder() / "instance.lock");
    ASSERT_TRUE(first.acquire());
    // The refused start still stores InstallPath before it ends, as the last check shows; exactly
    // one warning appears and programEnd counts one end.
    EXPECT_EQ(startWindow(), StartupResult::Ended);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "CORVANEL");
    EXPECT_EQ(messages.shown[0].text, "Программа уже запущена! Возможно, свёрнута в трей.");
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(programEnd.ended, 1);
    EXPECT_EQ(storedSetting("InstallPath"),
              QString::fromStdString(services->programFolder.string()));
}

TEST_F(StartupTest, AStoreThatCannotBeParsedGivesTheDefaultsAndIsLeftAlone) {
    makeServerFolder();
    std::filesystem::create_directories(registryFile().parent_path());
    { std::ofstream(registryFile(), std::ios::binary) << "not a registry file"; }
    EXPECT_EQ(window().ui().Text1->text(), "Main");
    // The file is read back byte for byte, so loading must not rewrite it with the defaults.
    EXPECT_EQ(testsupport::CorvanelTest::readFile("../registry/HKEY_LOCAL_MACHINE.reg"),
              "not a registry file");
}

// A FIFO or a device in place of the settings file reads as an unreadable store: the window
// starts with the defaults instead of waiting for a writer or reading without end, and the
// special file is never written.
TEST_F(StartupTest, ASpecialFileInPlaceOfTheSettingsFileGivesTheDefaults) {
    makeServerFolder();
    std::filesystem::create_directories(registryFile().parent_path());
    // Opening a FIFO for reading blocks until a writer appears, and this test has none; it can
    // only finish if start-up never waits on that open.
    ASSERT_EQ(::mkfifo(registryFile().c_str(), 0600), 0);
    EXPECT_EQ(window().ui().Text1->text(), "Main");
    // The path is still a FIFO, so nothing replaced it with a regular file.
    EXPECT_EQ(std::filesystem::status(registryFile()).type(), std::filesystem::file_type::fifo);

    std::filesystem::remove(registryFile());
    // A link to /dev/zero yields zero bytes without end; the restarted window must still fall back
    // to the defaults.
    std::filesystem::create_symlink("/dev/zero", registryFile());
    restart();
    EXPECT_EQ(window().ui().Text1->text(), "Main");
    // The link itself remains, so nothing was written in its place.
    EXPECT_TRUE(std::filesystem::is_symlink(registryFile()));
}

}  // namespace
