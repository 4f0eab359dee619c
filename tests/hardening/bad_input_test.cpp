// Bad input, one table: what the operator sees when the program folder or the settings store
// holds something odd. Each row lays out a program folder, drives the real main window
// (start-up, refresh, a click on a mode, OK, installation) and states the messages shown,
// whether the program ended, and which files must not change. Never a crash.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "corvanel/catalogue/mode_list_box.h"
#include "corvanel/common/file_error_reason.h"
#include "platform/files.h"
#include "platform/qt/ansi_codepage.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/immutable.h"
#include "tests/support/main_form_controls.h"

// Texts in failure messages as text, not as a list of UTF-16 units.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {
namespace fs = std::filesystem;
using platform::MessageIcon;

// A byte string from a literal that may hold NUL bytes.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

constexpr uid_t kNobody = 65534;

enum class Step {
    Start,           // start-up of the main window
    StartAsNobody,   // the same, run by an unprivileged user
    ClickFirstMode,  // a click on the first item of the list
    Refresh,         // the refresh button
    PressOk,         // the OK button
    Install,         // choose the file the row put up, then install it
};

struct Message {
    QString text;
    MessageIcon icon;
};

class BadInput;

struct Row {
    const char* name;
    std::function<void(BadInput&)> prepare;
    std::vector<Step> steps;
    std::vector<Message> messages;  // every box shown, in order
    bool ended;                     // the program ended at once
    // Files that must keep their bytes: names in the program folder; "registry" stands for
    // the settings store's file.
    std::vector<std::string> unchanged;
    std::function<void(BadInput&)> check;  // what else the operator sees; may be empty
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Runs the enclosed code with the file access rights of user nobody.
class AsNobody {
public:
    AsNobody() { active_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0; }
    ~AsNobody() {
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    }
    bool active() const { return active_; }

private:
    bool active_ = false;
};

class BadInput : public testsupport::CorvanelTest, public ::testing::WithParamInterface<Row> {
public:
    // What the rows of the table use.
    using CorvanelTest::fileChooser;
    using CorvanelTest::folder;
    using CorvanelTest::makeServerFolder;
    using CorvanelTest::readFile;
    using CorvanelTest::registryFile;
    using CorvanelTest::services;
    using CorvanelTest::storedSetting;
    using CorvanelTest::writeFile;

    corvanel::MainForm& form() { return window().form(); }
    fs::path programFile(const std::string& name) const {
        return name == "registry" ? registryFile() : services->programFolder / name;
    }
    void makeImmutable(const fs::path& path) {
        if (!testsupport::setImmutable(path, true))
            GTEST_SKIP() << "cannot set the immutable attribute here";
        immutable_.push_back(path);
    }
    // An .amx file outside the program folder, offered by the file dialog.
    void offerModeFile(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << "AMX\x01\x02";
        fileChooser.answer = QString::fromStdString(file.string());
    }
    QStringList items() {
        QStringList texts;
        for (int i = 0; i < form().modeList()->count(); ++i) texts << form().modeList()->text(i);
        return texts;
    }

protected:
    void TearDown() override {
        for (const fs::path& path : immutable_) testsupport::setImmutable(path, false);
        // Let the fixture remove what nobody could not read.
        fs::permissions(folder(), fs::perms::owner_all);
    }

private:
    std::vector<fs::path> immutable_;
};

std::string ansi(const QString& text) { return platform::toAnsiString(text); }

const std::string kDescriptions = ansi("[dm]\r\ndesc=бой насмерть\r\n");

QString installed(const QString& mode) {
    return QStringLiteral("Мод ''%1'' успешно установлен!").arg(mode);
}

const Row kRows[] = {
    {"ModeListWithNulBytes",
     [](BadInput& t) {
         t.makeServerFolder(ansi("Моды\r\n") + bytes("d\0m\r\ntdm\r\n"), kDescriptions);
     },
     {Step::Start, Step::ClickFirstMode, Step::Refresh},
     {},
     false,
     {"mode.txt", "description.ini"},
     [](BadInput& t) {
         EXPECT_EQ(t.form().modeCountLabel()->text(), "Количество модов: 2");
         EXPECT_EQ(t.items(), (QStringList{QString::fromLatin1(bytes("d\0m")), "tdm"}));
         // No section of that name: the description's default.
         EXPECT_EQ(t.form().descriptionView()->toPlainText(), "0");
     }},

    {"ModeListWithABytesTheCodePageLacks",
     // 0x98 has no character in windows-1251: it must still name the same mode in
     // description.ini and in server.cfg.
     [](BadInput& t) {
         t.makeServerFolder("header\r\nmode\x98\r\n", "[mode\x98]\r\ndesc=found\r\n");
     },
     {Step::Start, Step::ClickFirstMode, Step::PressOk},
     {{installed(platform::fromAnsi("mode\x98")), MessageIcon::Information}},
     false,
     {"mode.txt", "description.ini"},
     [](BadInput& t) {
         EXPECT_EQ(t.form().descriptionView()->toPlainText(), "found");
         EXPECT_NE(t.readFile("server.cfg").find("\r\ngamemode0 mode\x98 1\r\n"),
                   std::string::npos);
     }},

    {"ModeListOfOne50MegabyteLine",
     [](BadInput& t) {
         t.makeServerFolder("header\r\n" + std::string(50 << 20, 'x'), kDescriptions);
     },
     {Step::Start, Step::ClickFirstMode},
     {},
     false,
     {"mode.txt", "description.ini"},
     [](BadInput& t) {
         EXPECT_EQ(t.form().modeCountLabel()->text(), "Количество модов: 1");
         ASSERT_EQ(t.form().modeList()->count(), 1);
         EXPECT_EQ(t.form().modeList()->text(0).size(), 50 << 20);
         EXPECT_EQ(t.form().descriptionView()->toPlainText(), "0");
     }},

    {"ModeListOfAMillionLines",
     [](BadInput& t) {
         std::string list = "header\r\n";
         for (int i = 1; i < 1000000; ++i) list += "mode" + std::to_string(i) + "\r\n";
         t.makeServerFolder(list, kDescriptions);
     },
     {Step::Start, Step::Refresh, Step::ClickFirstMode},
     {},
     false,
     {"mode.txt", "description.ini"},
     [](BadInput& t) {
         EXPECT_EQ(t.form().modeCountLabel()->text(), "Количество модов: 999999");
         ASSERT_EQ(t.form().modeList()->count(), 999999);
         EXPECT_EQ(t.form().modeList()->text(999998), "mode999999");
     }},

    {"EmptyModeList",
     [](BadInput& t) { t.makeServerFolder("", kDescriptions); },
     {Step::Start, Step::Refresh},
     {},
     false,
     {"mode.txt", "description.ini"},
     [](BadInput& t) {
         EXPECT_EQ(t.form().modeCountLabel()->text(), "Количество модов: 0");
         EXPECT_EQ(t.form().modeList()->count(), 0);
     }},

    {"FolderNamedModeList",
     [](BadInput& t) {
         t.makeServerFolder("", kDescriptions);
         fs::remove(t.programFile("mode.txt"));
         fs::create_directory(t.programFile("mode.txt"));
     },
     {Step::Start},
     {{"Файл ''mode.txt'' отсутствует!", MessageIcon::Critical}},
     true,
     {"description.ini"},
     {}},

    // A FIFO is no file: it counts as missing, and nothing waits for a writer to open it.
    {"ModeListIsAFifo",
     [](BadInput& t) {
         t.makeServerFolder("", kDescriptions);
         fs::remove(t.programFile("mode.txt"));
         ASSERT_EQ(::mkfifo(t.programFile("mode.txt").c_str(), 0644), 0);
     },
     {Step::Start},
     {{"Файл ''mode.txt'' отсутствует!", MessageIcon::Critical}},
     true,
     {"description.ini"},
     [](BadInput& t) { EXPECT_TRUE(fs::is_fifo(t.programFile("mode.txt"))); }},

    {"DescriptionsIsAFifo",
     [](BadInput& t) {
         t.makeServerFolder("header\r\ndm\r\n", "");
         fs::remove(t.programFile("description.ini"));
         ASSERT_EQ(::mkfifo(t.programFile("description.ini").c_str(), 0644), 0);
     },
     {Step::Start},
     {{"Файл ''description.ini'' отсутствует!", MessageIcon::Critical}},
     true,
     {"mode.txt"},
     [](BadInput& t) { EXPECT_TRUE(fs::is_fifo(t.programFile("description.ini"))); }},

    {"UnreadableModeList",
     // The existence test passes, the read does not: an empty list, and the reason said.
     [](BadInput& t) {
         t.makeServerFolder("header\r\ndm\r\n", kDescriptions);
         fs::permissions(t.folder(), fs::perms(0755));
         fs::permissions(t.programFile(""), fs::perms(0755));
         fs::permissions(t.programFile("mode.txt"), fs::perms::none);
     },
     {Step::StartAsNobody},
     {{"Файл ''mode.txt'' не удаётся прочитать: нет доступа: не хватает прав или файл защищён от "
       "записи!",
       MessageIcon::Critical}},
     false,
     {"mode.txt", "description.ini"},
     [](BadInput& t) {
         EXPECT_EQ(t.form().modeCountLabel()->text(), "Количество модов: 0");
         EXPECT_EQ(t.form().modeList()->count(), 0);
     }},

    {"GarbageRegistryFile",
     // Defaults show; neither start-up nor OK overwrites the file.
     [](BadInput& t) {
         t.makeServerFolder("header\r\ndm\r\n", kDescriptions);
         fs::create_directories(t.registryFile().parent_path());
         std::ofstream(t.registryFile(), std::ios::binary)
             << bytes("\0\xff\xfeREGEDIT4\r\n[HKEY_LOCAL_MACHINE\\");
     },
     {Step::Start, Step::ClickFirstMode, Step::PressOk},
     {{installed("dm"), MessageIcon::Information}},
     false,
     {"registry", "mode.txt", "description.ini"},
     [](BadInput& t) {
         EXPECT_EQ(t.form().settingBox(corvanel::Setting::Hostname)->text(), "Main");
         EXPECT_EQ(t.form().connectionTypeBox()->currentText(), "Локальная сеть");
     }},

    {"TruncatedRegistryFile",
     [](BadInput& t) {
         t.makeServerFolder("header\r\ndm\r\n", kDescriptions);
         fs::create_directories(t.registryFile().parent_path());
         std::ofstream(t.registryFile(), std::ios::binary)
             << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\software\\drelwick\\Corvanel\\0.3a]\r\n"
                "\"connection\"=\"" +
                    ansi("Интернет") + "\"\r\n\"hostname\"=\"My ser";
     },
     {Step::Start, Step::ClickFirstMode, Step::PressOk},
     {{installed("dm"), MessageIcon::Information}},
     false,
     {"registry", "mode.txt", "description.ini"},
     [](BadInput& t) {
         EXPECT_EQ(t.form().settingBox(corvanel::Setting::Hostname)->text(), "Main");
         EXPECT_EQ(t.form().connectionTypeBox()->currentText(), "Локальная сеть");
     }},

    {"GarbageDescriptionFile",
     [](BadInput& t) {
         t.makeServerFolder("header\r\ndm\r\n",
                            bytes("\xff\xfe\0[dm\r\ndesc=x\r\n[[dm]\r\n==\r\n\r\r\n["));
     },
     {Step::Start, Step::ClickFirstMode, Step::Refresh},
     {},
     false,
     {"mode.txt", "description.ini"},
     [](BadInput& t) { EXPECT_EQ(t.form().descriptionView()->toPlainText(), "0"); }},

    {"ReadOnlyProgramFolder",
     // server.cfg cannot be created: OK says why and stores nothing.
     [](BadInput& t) {
         t.makeServerFolder("header\r\ndm\r\n", kDescriptions);
         t.makeImmutable(t.programFile(""));
     },
     {Step::Start, Step::ClickFirstMode, Step::PressOk},
     {{"Не удалось записать файл ''server.cfg'': нет доступа: не хватает прав или файл защищён от "
       "записи!",
       MessageIcon::Critical}},
     false,
     {"mode.txt", "description.ini"},
     [](BadInput& t) {
         EXPECT_EQ(t.form().descriptionView()->toPlainText(), "бой насмерть");
         EXPECT_FALSE(fs::exists(t.programFile("server.cfg")));
         EXPECT_EQ(t.storedSetting("hostname"), "<missing>");
     }},

    {"ProgramFolderWithBlanksAndCyrillicLetters",
     [](BadInput& t) {
         t.services->programFolder = t.folder() / "Мой сервер SA-MP" / "папка с пробелами";
         fs::create_directories(t.programFile("gamemodes"));
         t.makeServerFolder("header\r\ndm\r\n", kDescriptions);
         t.offerModeFile(t.folder() / "новые моды" / "бой на крыше.amx");
     },
     {Step::Start, Step::ClickFirstMode, Step::PressOk, Step::Install, Step::Refresh},
     {{installed("dm"), MessageIcon::Information},
      {"Мод ''бой на крыше'' успешно добавлен в список!", MessageIcon::Information}},
     false,
     {},
     [](BadInput& t) {
         EXPECT_EQ(t.storedSetting("InstallPath"),
                   QString::fromStdString(t.services->programFolder.string()));
         EXPECT_NE(t.readFile("server.cfg").find("\r\ngamemode0 dm 1\r\n"), std::string::npos);
         EXPECT_TRUE(platform::findFile(t.programFile("gamemodes") / "бой на крыше.amx"));
         // The file ended with a line end: the record needs no CR of its own before it.
         EXPECT_EQ(t.readFile("mode.txt"), "header\r\ndm\r\n" + ansi("бой на крыше") + "\r\n");
         EXPECT_EQ(t.items(), (QStringList{"dm", "бой на крыше"}));
     }},

    {"GameModesIsAFile",
     // The copy fails: installation says so, nothing is listed or described.
     [](BadInput& t) {
         t.makeServerFolder("header\r\ndm\r\n", kDescriptions);
         t.writeFile("gamemodes", "not a folder");
         t.offerModeFile(t.folder() / "new.amx");
     },
     {Step::Start, Step::Install},
     {{"Не удалось скопировать файл ''new.amx'' в папку ''gamemodes'': " +
           corvanel::fileErrorReason(ENOTDIR) + ". Мод не установлен!",
       MessageIcon::Critical}},
     false,
     {"mode.txt", "description.ini", "gamemodes"},
     {}},
};

TEST_P(BadInput, OperatorSeesTheExpectedOutcomeAndNoFileChangesThatShouldNot) {
    const Row& row = GetParam();
    row.prepare(*this);
    if (IsSkipped()) return;
    std::map<std::string, std::string> before;
    for (const std::string& name : row.unchanged) {
        before[name] = platform::readFile(programFile(name)).value_or("<missing>");
    }

    bool ended = false;
    for (const Step step : row.steps) {
        switch (step) {
            case Step::Start:
                ended = startWindow() == corvanel::StartupResult::Ended;
                break;
            case Step::StartAsNobody: {
                const AsNobody nobody;
                ASSERT_TRUE(nobody.active());
                ended = startWindow() == corvanel::StartupResult::Ended;
                break;
            }
            case Step::ClickFirstMode:
                ASSERT_GT(form().modeList()->count(), 0);
                form().modeList()->setCurrentRow(0);
                break;
            case Step::Refresh:
                form().button(corvanel::MainCommand::RefreshList)->click();
                break;
            case Step::PressOk:
                form().button(corvanel::MainCommand::Apply)->click();
                break;
            case Step::Install:
                form().button(corvanel::MainCommand::ChooseModeFile)->click();
                ASSERT_TRUE(form().button(corvanel::MainCommand::InstallMode)->isEnabled());
                form().button(corvanel::MainCommand::InstallMode)->click();
                break;
        }
        if (ended) break;
    }

    EXPECT_EQ(ended, row.ended);
    EXPECT_EQ(programEnd.ended, row.ended ? 1 : 0);
    ASSERT_EQ(messages.shown.size(), row.messages.size());
    for (size_t i = 0; i < row.messages.size(); ++i) {
        EXPECT_EQ(messages.shown[i].text, row.messages[i].text);
        EXPECT_EQ(messages.shown[i].icon, row.messages[i].icon);
    }
    for (const std::string& name : row.unchanged) {
        EXPECT_TRUE(platform::readFile(programFile(name)).value_or("<missing>") == before[name])
            << name << " changed";
    }
    if (row.check && !ended) row.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(kRows),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
