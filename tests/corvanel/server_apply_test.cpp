// The OK command in both variants on the real form: the tests of the form in their order,
// the player count, the exact bytes of server.cfg, the missing server program, the refusal
// of texts that cannot reach the file as typed, and the failures that are reported. Processes are
// only recorded here; the real restart is in server_restart_test.cpp.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "corvanel/server/command_variant.h"
#include "corvanel/settings/settings_record.h"
#include "platform/files.h"
#include "tests/support/corvanel_fixture.h"
#include "tests/support/immutable.h"
#include "ui_Form1.h"

using corvanel::CommandVariant;
using platform::MessageIcon;

namespace {

// Rows 0 and 1 are modes, row 2 an empty item, row 3 a name with a lone LF (the list splits
// at CR only).
const std::string kModeList = "Список модов\r\nDeathmatch\r\nLos Santos RP\r\n\r\nbad\nname\r\n";
// Written before every test; a command that is refused or fails must leave exactly these bytes.
const std::string kOldConfig = "old config\r\n";
// The success message for row 0, the mode every test starts with.
const QString kDeathmatchInstalled = QStringLiteral("Мод ''Deathmatch'' успешно установлен!");

// Forms the suffix of the test names, "Full" or "Menu".
const char* variantName(CommandVariant variant) {
    return variant == CommandVariant::Full ? "Full" : "Menu";
}

class ServerCommandTest : public testsupport::CorvanelTest {
protected:
    // Every test starts from a form that passes as it stands: start-up fills the boxes, Check1 is
    // ticked and row 0 is selected, so each case only changes the one thing it tests.
    void SetUp() override {
        makeServerFolder(kModeList);
        writeFile("server.cfg", kOldConfig);
        ASSERT_EQ(startWindow(), corvanel::StartupResult::Shown);
        // The restart checks below rely on this box being ticked when the window opens.
        ASSERT_TRUE(ui().Check1->isChecked());
        selectMode(0);
    }

    Ui::Form1& ui() { return window().ui(); }
    void selectMode(int row) { ui().List1->setCurrentRow(row); }

    // Through the wiring of the window: the button or the menu item (Ctrl+S).
    void run(CommandVariant variant) {
        if (variant == CommandVariant::Full) {
            ui().Command2->click();
        } else {
            ui().mode_select->trigger();
        }
    }

    bool restartPending() { return window().serverRestart().pending(); }

    // "<missing>" is what storedSetting gives for a value never stored; every text field must
    // still give it.
    void expectNothingStored() {
        for (const corvanel::TextField& field : corvanel::textFields()) {
            EXPECT_EQ(storedSetting(field.valueName), "<missing>") << field.valueName.toStdString();
        }
    }

    // A refused or silently ended command changes nothing outside the form.
    void expectNothingChanged() {
        // The old file, no stored values, no process closed, no restart pending and the program
        // not ended.
        EXPECT_EQ(readFile("server.cfg"), kOldConfig);
        expectNothingStored();
        EXPECT_TRUE(processes.closeRequests.empty());
        EXPECT_FALSE(restartPending());
        EXPECT_EQ(programEnd.ended, 0);
    }

    // Exactly one message, as a warning, and then nothing outside the form changed.
    void expectWarningOnly(const QString& text) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, "CORVANEL");
        EXPECT_EQ(messages.shown[0].text, text);
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
        expectNothingChanged();
    }

    // Checks only that server.cfg changed; the tests that need its exact bytes compare the file
    // themselves.
    void expectInstalled(const QString& text) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, text);
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
        EXPECT_NE(readFile("server.cfg"), kOldConfig);
    }

    // The `maxplayers` line of the written file.
    std::string maxplayersLine() {
        const std::string config = readFile("server.cfg");
        const size_t start = config.find("maxplayers ");
        if (start == std::string::npos) return {};
        return config.substr(start, config.find("\r\n", start) - start);
    }
};

// QLocale() is the user's locale; a test sets it and puts the old one back.
class LocaleOverride {
public:
    // old_ is constructed before this body runs, so it holds the default locale as it was before
    // the new one is set.
    explicit LocaleOverride(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleOverride() { QLocale::setDefault(old_); }
    // Copies are deleted so that the old locale is restored exactly once.
    LocaleOverride(const LocaleOverride&) = delete;
    LocaleOverride& operator=(const LocaleOverride&) = delete;

private:
    QLocale old_;
};

// ---- The thirteen tests: order and messages in both variants.

struct FormCase {
    // A test name made of case name and variant; change alters the form and may select a row
    // through the callback.
    const char* name;
    std::function<void(Ui::Form1&, std::function<void(int)> selectMode)> change;
    // The same for menu: the warning expected from each variant, where empty means the mode is
    // installed.
    QString full;  // empty: the command passes
    QString menu;
};

// Clears all eleven line edits the command reads; Combo1 is left alone.
void emptyAll(Ui::Form1& ui) {
    for (QLineEdit* box : {ui.Text1, ui.Text2, ui.Text4, ui.Text5, ui.Text6, ui.Text7, ui.Text8,
                           ui.Text9, ui.Text10, ui.Text11, ui.Text12}) {
        box->clear();
    }
}

const QString kNoMode = QStringLiteral("Выберите мод из списка!");
const QString kNoPlayers = QStringLiteral("Введите число игроков!");
const QString kNoHost = QStringLiteral("Введите имя хоста (локального сервера)!");
const QString kNoBots = QStringLiteral("Введите количество ботов на Вашем сервере!");

// Each case empties or spoils inputs so that two tests could fail at once, and only the first in
// the command's order is reported. For example, "SiteRconAndBots" warns about the site in the full
// variant but about the bots in the menu variant, which does not test the site or the password.
const FormCase kFormCases[] = {
    {"NoModeAndEveryBoxEmpty",
     [](Ui::Form1& ui, auto) {
         ui.List1->clearSelection();
         emptyAll(ui);
     },
     kNoMode, kNoMode},
    {"EmptyItemSelected", [](Ui::Form1&, auto select) { select(2); }, kNoMode, kNoMode},
    {"PlayersBeforeHost",
     [](Ui::Form1& ui, auto) {
         ui.Text2->clear();
         ui.Text1->clear();
     },
     kNoPlayers, kNoPlayers},
    {"Host", [](Ui::Form1& ui, auto) { ui.Text1->clear(); }, kNoHost, kNoHost},
    {"Site", [](Ui::Form1& ui, auto) { ui.Text4->clear(); }, "Введите адрес сайта!", ""},
    {"Rcon", [](Ui::Form1& ui, auto) { ui.Text5->clear(); }, "Введите rcon пароль админа!", ""},
    {"SiteRconAndBots",
     [](Ui::Form1& ui, auto) {
         ui.Text4->clear();
         ui.Text5->clear();
         ui.Text7->clear();
     },
     "Введите адрес сайта!", kNoBots},
    {"Bots", [](Ui::Form1& ui, auto) { ui.Text7->clear(); }, kNoBots, kNoBots},
    {"OnfootRate", [](Ui::Form1& ui, auto) { ui.Text8->clear(); }, "Введите параметр onfoot_rate!",
     "Введите параметр onfoot_rate!"},
    {"IncarRate", [](Ui::Form1& ui, auto) { ui.Text9->clear(); }, "Введите параметр incar_rate!",
     "Введите параметр incar_rate!"},
    {"WeaponRate", [](Ui::Form1& ui, auto) { ui.Text10->clear(); }, "Введите параметр weapon_rate!",
     "Введите параметр weapon_rate!"},
    {"StreamDistance", [](Ui::Form1& ui, auto) { ui.Text11->clear(); },
     "Введите параметр stream_distance!", "Введите параметр stream_distance!"},
    {"StreamRateBeforeRange",
     [](Ui::Form1& ui, auto) {
         // An empty stream_rate and 31 players: the empty-box test comes before the player range
         // test.
         ui.Text12->clear();
         ui.Text2->setText("31");
     },
     "Введите параметр stream_rate!", "Введите параметр stream_rate!"},
    {"TooFewPlayers", [](Ui::Form1& ui, auto) { ui.Text2->setText("31"); },
     "Введите число игроков, не меньше 32!", "Введите число игроков, не меньше 32!"},
    {"TooManyPlayers", [](Ui::Form1& ui, auto) { ui.Text2->setText("101"); },
     "Введите число игроков, не больше 100!", "Введите число игроков, не больше 100!"},
    // Never tested: the filter scripts, the connection type; blanks count as content.
    {"UntestedAndBlankBoxes",
     [](Ui::Form1& ui, auto) {
         // The filter scripts and the connection box may be empty, and a host of three blanks
         // counts as filled, so the command succeeds.
         ui.Text6->clear();
         ui.Combo1->setEditText("");
         ui.Text1->setText("   ");
     },
     "", ""},
};

// Each form case runs once in each variant.
class FormTestOrder : public ServerCommandTest,
                      public ::testing::WithParamInterface<std::tuple<FormCase, CommandVariant>> {};

TEST_P(FormTestOrder, FirstFailureInOrderWins) {
    const auto& [formCase, variant] = GetParam();
    // Row changes go through selectMode, so the case needs no access to the fixture.
    formCase.change(ui(), [this](int row) { selectMode(row); });
    run(variant);
    const QString& expected = variant == CommandVariant::Full ? formCase.full : formCase.menu;
    if (expected.isEmpty()) {
        expectInstalled(kDeathmatchInstalled);
    } else {
        expectWarningOnly(expected);
    }
}

// Names are the case name followed by the variant, for example "HostFull" and "HostMenu".
INSTANTIATE_TEST_SUITE_P(BothVariants, FormTestOrder,
                         ::testing::Combine(::testing::ValuesIn(kFormCases),
                                            ::testing::Values(CommandVariant::Full,
                                                              CommandVariant::Menu)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    variantName(std::get<1>(p.param));
                         });

// ---- Each neighbouring pair of the eleven tested inputs cleared at once: the earlier one's
// message wins (in the menu variant the web address and the password are not tested).

struct TestedInput {
    // A pointer to the form member holding the box; null means the mode selection in List1 is
    // cleared instead.
    QLineEdit* Ui::Form1::*box;  // nullptr: the mode
    const char* message;
    bool testedByMenu;
};

// The tested inputs in the order the command tests them; testedByMenu is false for the site and
// the password only.
const TestedInput kTestedInOrder[] = {
    {nullptr, "Выберите мод из списка!", true},
    {&Ui::Form1::Text2, "Введите число игроков!", true},
    {&Ui::Form1::Text1, "Введите имя хоста (локального сервера)!", true},
    {&Ui::Form1::Text4, "Введите адрес сайта!", false},
    {&Ui::Form1::Text5, "Введите rcon пароль админа!", false},
    {&Ui::Form1::Text7, "Введите количество ботов на Вашем сервере!", true},
    {&Ui::Form1::Text8, "Введите параметр onfoot_rate!", true},
    {&Ui::Form1::Text9, "Введите параметр incar_rate!", true},
    {&Ui::Form1::Text10, "Введите параметр weapon_rate!", true},
    {&Ui::Form1::Text11, "Введите параметр stream_distance!", true},
    {&Ui::Form1::Text12, "Введите параметр stream_rate!", true},
};

class NeighbouringPair : public ServerCommandTest,
                         public ::testing::WithParamInterface<std::tuple<size_t, CommandVariant>> {
};

// Clears inputs first and first+1. The expected message is that of the first one the variant
// tests. For first = 3 in the menu variant, the site and the password are both untested, so
// nothing is expected and the mode installs; for first = 2 in the menu variant, the host is tested
// and its message wins.
TEST_P(NeighbouringPair, EarlierInputIsReported) {
    const auto& [first, variant] = GetParam();
    QString expected;
    for (const size_t i : {first, first + 1}) {
        const TestedInput& input = kTestedInOrder[i];
        if (input.box == nullptr) {
            ui().List1->clearSelection();
        } else {
            (ui().*input.box)->clear();
        }
        const bool tested = variant == CommandVariant::Full || input.testedByMenu;
        if (tested && expected.isEmpty()) expected = QString::fromUtf8(input.message);
    }
    run(variant);
    if (expected.isEmpty()) {
        expectInstalled(kDeathmatchInstalled);
    } else {
        expectWarningOnly(expected);
    }
}

// Range(0, 10) gives the ten pairs (0,1) to (9,10); the names count from one, "Inputs1And2Full" to
// "Inputs10And11Menu".
INSTANTIATE_TEST_SUITE_P(
    BothVariants, NeighbouringPair,
    ::testing::Combine(::testing::Range<size_t>(0, std::size(kTestedInOrder) - 1),
                       ::testing::Values(CommandVariant::Full, CommandVariant::Menu)),
    [](const auto& p) {
        return "Inputs" + std::to_string(std::get<0>(p.param) + 1) + "And" +
               std::to_string(std::get<0>(p.param) + 2) + variantName(std::get<1>(p.param));
    });

// ---- The player count read as a number.

enum class Outcome { Accepted, TooFew, TooMany, NotNumber };

const QString kNotNumber = QStringLiteral("Число игроков должно быть числом от 32 до 100!");

struct PlayerCase {
    const char* name;
    const char* text;
    QLocale::Language language;
    Outcome outcome;
};

// The player count is read as a number in the default locale set for the case. "32,5" is a number
// in Russian but not in C. 40000 is not taken as too many but as not a number at all, and halves
// go to the even number, so both 100.5 and 31.5 pass.
const PlayerCase kPlayerCases[] = {
    {"ThirtyOne", "31", QLocale::C, Outcome::TooFew},
    {"ThirtyTwo", "32", QLocale::C, Outcome::Accepted},
    {"Hundred", "100", QLocale::C, Outcome::Accepted},
    {"HundredOne", "101", QLocale::C, Outcome::TooMany},
    {"Blanks", " 50 ", QLocale::C, Outcome::Accepted},
    {"PointFraction", "50.5", QLocale::C, Outcome::Accepted},
    {"CommaFractionRussian", "32,5", QLocale::Russian, Outcome::Accepted},
    // 100.5 goes to the even 100, 31.5 to the even 32.
    {"HalfDownToEven", "100.5", QLocale::C, Outcome::Accepted},
    {"HalfUpToEven", "31.5", QLocale::C, Outcome::Accepted},
    {"CommaIsNoSeparatorInC", "32,5", QLocale::C, Outcome::NotNumber},
    {"Letters", "abc", QLocale::C, Outcome::NotNumber},
    {"BeyondSixteenBits", "40000", QLocale::C, Outcome::NotNumber},
    {"OnlyBlanks", "   ", QLocale::C, Outcome::NotNumber},
};

class PlayerCount : public ServerCommandTest, public ::testing::WithParamInterface<PlayerCase> {};

TEST_P(PlayerCount, IsReadAsNumberForTheRangeTests) {
    const PlayerCase& c = GetParam();
    // Set before the text is typed and restored by the destructor when the test ends.
    const LocaleOverride locale{QLocale(c.language)};
    ui().Text2->setText(QString::fromUtf8(c.text));
    run(CommandVariant::Full);
    switch (c.outcome) {
        case Outcome::Accepted:
            expectInstalled(kDeathmatchInstalled);
            // The line repeats the text as typed, not the number read from it.
            EXPECT_EQ(maxplayersLine(), std::string("maxplayers ") + c.text);
            // What is stored is the typed text too, blanks included.
            EXPECT_EQ(storedSetting("players"), QString::fromUtf8(c.text));
            break;
        case Outcome::TooFew:
            expectWarningOnly("Введите число игроков, не меньше 32!");
            break;
        case Outcome::TooMany:
            expectWarningOnly("Введите число игроков, не больше 100!");
            break;
        case Outcome::NotNumber:
            expectWarningOnly(kNotNumber);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerCount, ::testing::ValuesIn(kPlayerCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- server.cfg, byte for byte, and the stored values.

TEST_F(ServerCommandTest, FullVariantWritesSeventeenLinesAndStoresElevenValues) {
    // Row 1 selects "Los Santos RP", whose name has blanks and ends up in the gamemode0 line.
    selectMode(1);
    ui().Text1->setText("Мой  сервер");
    ui().Combo1->setEditText("Локальная сеть");
    ui().Text5->setText("pass word");
    ui().Text6->clear();
    // The values are stored only after the success message is dismissed.
    QString hostWhileOpen;
    // Runs while the success message is open and records the host stored at that moment.
    messages.whileOpen = [&](const testsupport::ShownMessage&) {
        hostWhileOpen = storedSetting("hostname");
    };

    run(CommandVariant::Full);

    expectInstalled("Мод ''Los Santos RP'' успешно установлен!");
    // The hostname line holds Text1 in windows-1251 bytes, with both blanks kept; "Локальная сеть"
    // gives lanmode 1; the cleared scripts box leaves a space at the end of the filterscripts
    // line.
    EXPECT_EQ(readFile("server.cfg"),
              "echo Executing Server Config...\r\n"
              "lanmode 1\r\n"
              "maxplayers 32\r\n"
              "port 7777\r\n"
              "hostname \xCC\xEE\xE9  \xF1\xE5\xF0\xE2\xE5\xF0\r\n"
              "gamemode0 Los Santos RP 1\r\n"
              "filterscripts adminspec base gl_actions \r\n"
              "announce 1\r\n"
              "query 1\r\n"
              "weburl http://corvanel.example.org\r\n"
              "rcon_password pass word\r\n"
              "maxnpc 10\r\n"
              "onfoot_rate 40\r\n"
              "incar_rate 40\r\n"
              "weapon_rate 40\r\n"
              "stream_distance 300\r\n"
              "stream_rate 500\r\n");
    // Nothing was stored yet while the message was open.
    EXPECT_EQ(hostWhileOpen, "<missing>");
    // After the message is dismissed, each field's value is stored exactly as its box shows it.
    for (const corvanel::TextField& field : corvanel::textFields()) {
        EXPECT_EQ(storedSetting(field.valueName), (ui().*field.edit)->text())
            << field.valueName.toStdString();
    }
    EXPECT_EQ(storedSetting("hostname"), "Мой  сервер");
    // Check1 is ticked: the restart was requested before the message.
    ASSERT_EQ(processes.closeRequests.size(), 1u);
    // Only the server program in the program folder is asked to close, because Check1 is ticked.
    EXPECT_EQ(processes.closeRequests[0], services->programFolder / "samp-server.exe");
    EXPECT_TRUE(restartPending());
}

TEST_F(ServerCommandTest, MenuVariantWritesSixteenLinesAndStoresEightValues) {
    // Every box is set to a value that can be seen in the file: the players with blanks, an empty
    // password, which the menu variant does not test, and a connection other than the local
    // network.
    ui().Text1->setText("Main");
    ui().Text2->setText(" 40 ");
    ui().Combo1->setEditText("Интернет");
    ui().Text4->clear();
    ui().Text5->clear();
    ui().Text6->setText("a b");
    ui().Text7->setText("0");
    ui().Text8->setText("30");
    ui().Text9->setText("31");
    ui().Text10->setText("32");
    ui().Text11->setText("200");
    ui().Text12->setText("400");

    run(CommandVariant::Menu);

    expectInstalled(kDeathmatchInstalled);
    // No weburl line, so sixteen lines; the blanks of " 40 " are kept, so the maxplayers line has
    // two spaces, and rcon_password is written even though it is empty.
    EXPECT_EQ(readFile("server.cfg"),
              "echo Executing Server Config...\r\n"
              "lanmode 0\r\n"
              "maxplayers  40 \r\n"
              "port 7777\r\n"
              "hostname Main\r\n"
              "gamemode0 Deathmatch 1\r\n"
              "filterscripts adminspec base gl_actions a b\r\n"
              "announce 1\r\n"
              "query 1\r\n"
              "rcon_password \r\n"
              "maxnpc 0\r\n"
              "onfoot_rate 30\r\n"
              "incar_rate 31\r\n"
              "weapon_rate 32\r\n"
              "stream_distance 200\r\n"
              "stream_rate 400\r\n");
    // The menu variant stores neither the site, the password nor the scripts.
    for (const char* name : {"site", "rcon", "scripts"}) {
        EXPECT_EQ(storedSetting(name), "<missing>") << name;
    }
    EXPECT_EQ(storedSetting("hostname"), "Main");
    EXPECT_EQ(storedSetting("players"), " 40 ");
    EXPECT_EQ(storedSetting("npc"), "0");
    EXPECT_EQ(storedSetting("or"), "30");
    EXPECT_EQ(storedSetting("ir"), "31");
    EXPECT_EQ(storedSetting("wr"), "32");
    EXPECT_EQ(storedSetting("sd"), "200");
    EXPECT_EQ(storedSetting("sr"), "400");
}

TEST_F(ServerCommandTest, LanFlagIsOneOnlyForLocalNetwork) {
    // Only the exact text "Локальная сеть" gives lanmode 1; a trailing blank or an empty box gives
    // 0.
    const std::pair<const char*, const char*> cases[] = {
        {"Локальная сеть", "lanmode 1\r\n"},
        {"Интернет", "lanmode 0\r\n"},
        {"Локальная сеть ", "lanmode 0\r\n"},
        {"", "lanmode 0\r\n"},
    };
    for (const auto& [connection, line] : cases) {
        ui().Combo1->setEditText(connection);
        run(CommandVariant::Full);
        const std::string config = readFile("server.cfg");
        // The lanmode line is the second line of the file, starting right after the first CR LF.
        EXPECT_EQ(config.substr(config.find("\r\n") + 2, std::string(line).size()), line)
            << connection;
    }
}

TEST_F(ServerCommandTest, UntickedStartOptionRestartsNothingButConfirmsAndStores) {
    // With the box unticked, the mode is still installed and the values stored, but no process is
    // closed.
    ui().Check1->setChecked(false);
    run(CommandVariant::Full);
    expectInstalled(kDeathmatchInstalled);
    EXPECT_TRUE(processes.closeRequests.empty());
    EXPECT_FALSE(restartPending());
    EXPECT_EQ(storedSetting("hostname"), "Main");
}

// ---- The server program missing: server.cfg written, the message, the end of the program.

class MissingServer : public ServerCommandTest,
                      public ::testing::WithParamInterface<CommandVariant> {};

// The file is written before the server program is looked for, so the new gamemode0 line is
// present. The program then ends without storing anything, and each variant words its message
// differently.
TEST_P(MissingServer, WritesConfigThenEndsTheProgramWithoutStoring) {
    std::filesystem::remove(services->programFolder / "samp-server.exe");
    run(GetParam());

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              GetParam() == CommandVariant::Full
                  ? "Программа ''samp-server.exe'' (сервер) отсутствует в данной папке!"
                  : "Программа ''samp-server'' отсутствует в данном каталоге!");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(programEnd.ended, 1);
    EXPECT_NE(readFile("server.cfg").find("gamemode0 Deathmatch 1\r\n"), std::string::npos);
    expectNothingStored();
    EXPECT_TRUE(processes.closeRequests.empty());
    EXPECT_FALSE(restartPending());
}

INSTANTIATE_TEST_SUITE_P(BothVariants, MissingServer,
                         ::testing::Values(CommandVariant::Full, CommandVariant::Menu),
                         [](const auto& p) { return std::string(variantName(p.param)); });

// ---- Texts that would not reach server.cfg as typed: a line break writes directives of its
// own, a NUL cuts the line, a character windows-1251 lacks turns into "?".

struct LineBreakCase {
    const char* name;
    CommandVariant variant;
    std::function<void(Ui::Form1&, std::function<void(int)> selectMode)> change;
    QString message;  // empty: accepted
};

// Each case holds the text that would not reach the file as typed. Row 3 of the list is the name
// with a lone LF. The NUL needs fromUtf16 with an explicit length of 3 to stay inside the string.
// The zero-width space is named by its U+ code rather than shown.
const LineBreakCase kLineBreakCases[] = {
    {"ModeName", CommandVariant::Full, [](Ui::Form1&, auto select) { select(3); },
     "Название мода не может содержать перевод строки!"},
    {"HostCr", CommandVariant::Full, [](Ui::Form1& ui, auto) { ui.Text1->setText("a\rb"); },
     "Поле ''Имя хоста (сервера)'' не может содержать перевод строки!"},
    {"SiteFull", CommandVariant::Full,
     [](Ui::Form1& ui, auto) { ui.Text4->setText("x\nmaxplayers 500"); },
     "Поле ''Сайт клана (сервера)'' не может содержать перевод строки!"},
    {"StreamRateCrLf", CommandVariant::Full,
     [](Ui::Form1& ui, auto) { ui.Text12->setText("5\r\n"); },
     "Поле ''stream_rate'' не может содержать перевод строки!"},
    {"ScriptsMenu", CommandVariant::Menu, [](Ui::Form1& ui, auto) { ui.Text6->setText("a\nb"); },
     "Поле ''Фильтрскрипты'' не может содержать перевод строки!"},
    {"RconMenu", CommandVariant::Menu, [](Ui::Form1& ui, auto) { ui.Text5->setText("p\nq"); },
     "Поле ''rcon пароль (админа)'' не может содержать перевод строки!"},
    {"HostNul", CommandVariant::Full,
     [](Ui::Form1& ui, auto) { ui.Text1->setText(QString::fromUtf16(u"a\0b", 3)); },
     "Поле ''Имя хоста (сервера)'' не может содержать нулевой символ!"},
    {"RconLatinLetterMenu", CommandVariant::Menu,
     [](Ui::Form1& ui, auto) { ui.Text5->setText("naïve"); },
     "Поле ''rcon пароль (админа)'' содержит символ ''ï'', которого нет в кодировке "
     "windows-1251!"},
    {"ScriptsEmoji", CommandVariant::Full,
     [](Ui::Form1& ui, auto) { ui.Text6->setText("gl 🙂"); },
     "Поле ''Фильтрскрипты'' содержит символ ''🙂'', "
     "которого "
     "нет "
     "в "
     "кодировке "
     "windows-1251!"},
    {"BotsInvisibleCharacter", CommandVariant::Menu,
     [](Ui::Form1& ui, auto) { ui.Text7->setText(QStringLiteral("1\u200B0")); },
     "Поле ''Количество NPC (ботов)'' содержит символ ''U+200B'', которого нет в кодировке "
     "windows-1251!"},
    // Cyrillic, the euro sign and the numero sign are all in the code page.
    {"CodePageCharacters", CommandVariant::Full,
     [](Ui::Form1& ui, auto) { ui.Text5->setText("Пароль€№"); }, ""},
    // The menu variant writes no weburl line, so the site box cannot harm it.
    {"SiteMenu", CommandVariant::Menu, [](Ui::Form1& ui, auto) { ui.Text4->setText("x\ny"); }, ""},
    {"SiteUnmappableMenu", CommandVariant::Menu,
     [](Ui::Form1& ui, auto) { ui.Text4->setText("ü"); }, ""},
    // The thirteen tests come first.
    {"AfterEmptyBoxes", CommandVariant::Full,
     [](Ui::Form1& ui, auto) {
         // Both problems at once: the empty bots box is reported, not the host's line break,
         // because the empty-box tests come first.
         ui.Text1->setText("a\nb");
         ui.Text7->clear();
     },
     kNoBots},
    {"AfterRange", CommandVariant::Full,
     [](Ui::Form1& ui, auto) {
         // The range test of the player count also comes before the line-break check.
         ui.Text1->setText("a\nb");
         ui.Text2->setText("31");
     },
     "Введите число игроков, не меньше 32!"},
};

class LineBreaks : public ServerCommandTest, public ::testing::WithParamInterface<LineBreakCase> {};

TEST_P(LineBreaks, AreRefusedBeforeAnythingIsWritten) {
    const LineBreakCase& c = GetParam();
    // Row changes go through selectMode, so the case needs no access to the fixture.
    c.change(ui(), [this](int row) { selectMode(row); });
    run(c.variant);
    if (c.message.isEmpty()) {
        expectInstalled(kDeathmatchInstalled);
        if (c.variant == CommandVariant::Menu) {
            // When the menu variant accepts a bad site, that is only because no weburl line is
            // written; this checks it.
            EXPECT_EQ(readFile("server.cfg").find("weburl"), std::string::npos);
        }
    } else {
        expectWarningOnly(c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineBreaks, ::testing::ValuesIn(kLineBreakCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- A server.cfg that cannot be written: the reason in a critical box, the old file kept,
// nothing restarted or stored.

struct WriteFailureCase {
    const char* name;
    CommandVariant variant;
    // Makes the failure in (or in place of) the program folder; the returned guard undoes
    // it when the test ends, nothing when the failure cannot be made here.
    std::function<std::shared_ptr<void>(std::filesystem::path& folder)> arrange;
    QString reason;
};

// Gives null when the immutable flag cannot be set here, which makes the test skip.
std::shared_ptr<void> immutable(const std::filesystem::path& path) {
    auto guard = std::make_shared<testsupport::ImmutableGuard>(path);
    return guard->active() ? guard : nullptr;
}

// A full disk: a small file system of its own, mounted (root may), filled up and made the
// program folder, with the old server.cfg in it.
std::shared_ptr<void> fullDisk(std::filesystem::path& folder) {
    // The mount point sits beside the program folder and becomes the program folder itself.
    const std::filesystem::path mountPoint = folder.parent_path() / "full-disk";
    std::filesystem::create_directory(mountPoint);
    // Mounting needs privileges; if it fails, null makes the test skip.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) return nullptr;
    // The guard owns a dummy int; its deleter unmounts with MNT_DETACH, so the unmount still takes
    // effect if something holds the folder open.
    std::shared_ptr<void> unmount(new int(0), [mountPoint](void* p) {
        delete static_cast<int*>(p);
        ::umount2(mountPoint.c_str(), MNT_DETACH);
    });
    // The old file is written first, while there is still room.
    std::ofstream(mountPoint / "server.cfg", std::ios::binary) << kOldConfig;
    std::ofstream filler(mountPoint / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // 64 blocks of 4096 bytes is 256 KiB, more than the 64k file system holds, so the loop stops
    // when the stream fails and the disk is full.
    for (int i = 0; i < 64 && filler; ++i) {
        filler.write(block.data(), static_cast<std::streamsize>(block.size()));
        filler.flush();
    }
    folder = mountPoint;
    return unmount;
}

const WriteFailureCase kWriteFailures[] = {
    {"ImmutableFile", CommandVariant::Full,
     [](const auto& folder) { return immutable(folder / "server.cfg"); },
     "нет доступа: не хватает прав или файл защищён от записи"},
    {"ImmutableFolder", CommandVariant::Menu, [](const auto& folder) { return immutable(folder); },
     "нет доступа: не хватает прав или файл защищён от записи"},
    // The Windows read-only attribute: it holds even for root.
    {"NoWriteBits", CommandVariant::Menu,
     [](const auto& folder) {
         // Only the file's write bits are cleared; the returned int is a guard that undoes
         // nothing, so this case always runs.
         std::filesystem::permissions(folder / "server.cfg", std::filesystem::perms(0444));
         return std::make_shared<int>(0);
     },
     "нет доступа: не хватает прав или файл защищён от записи"},
    {"FolderInItsPlace", CommandVariant::Full,
     [](const auto& folder) {
         // A folder with something inside stands in for the file, so it cannot be replaced as a
         // plain file or empty folder could.
         std::filesystem::remove(folder / "server.cfg");
         std::filesystem::create_directory(folder / "server.cfg");
         std::filesystem::create_directory(folder / "server.cfg" / "inside");
         return std::make_shared<int>(0);
     },
     "на месте файла находится папка"},
    {"FullDisk", CommandVariant::Full, fullDisk, "нет места на диске"},
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const WriteFailureCase& c, std::ostream* out) { *out << c.name; }

class ConfigWriteFailure : public ServerCommandTest,
                           public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(ConfigWriteFailure, IsReportedWithItsReasonAndChangesNothing) {
    const WriteFailureCase& c = GetParam();
    // This may change services->programFolder, as fullDisk does, so the folder is read only after
    // it.
    const std::shared_ptr<void> undo = c.arrange(services->programFolder);
    if (!undo) GTEST_SKIP() << "the failure cannot be made here (chattr +i, mount)";
    const std::filesystem::path folder = services->programFolder;
    // Decides what is checked afterwards: that the folder and its content survive, or that the old
    // bytes are still there.
    const bool folderInPlace = std::filesystem::is_directory(folder / "server.cfg");
    // Sorted names of the folder, so the listings from before and after the command can be
    // compared.
    auto entries = [&] {
        std::vector<std::filesystem::path> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // The writers' lock file of the folder may appear: it holds no data.
            if (entry.path().filename() == platform::FolderWriteLock::kLockFileName) continue;
            names.push_back(entry.path().filename());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = entries();

    run(c.variant);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "CORVANEL");
    // Compared as std::string so that a mismatch is printed in readable form.
    EXPECT_EQ(
        messages.shown[0].text.toStdString(),
        QStringLiteral("Не удалось записать файл ''server.cfg'': %1!").arg(c.reason).toStdString());
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    // Either way, the thing standing at server.cfg must be left as it was.
    if (folderInPlace) {
        EXPECT_TRUE(std::filesystem::is_directory(folder / "server.cfg" / "inside"));
    } else {
        EXPECT_EQ(readFile("server.cfg"), kOldConfig);
    }
    expectNothingStored();
    EXPECT_TRUE(processes.closeRequests.empty());
    // A failed write stops the command before anything is stored or any process is touched.
    EXPECT_FALSE(restartPending());
    EXPECT_EQ(programEnd.ended, 0);
    // Nothing left behind in the folder either (no temporary file).
    EXPECT_EQ(entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigWriteFailure, ::testing::ValuesIn(kWriteFailures),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
