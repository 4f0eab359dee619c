// The console writes admcmd.acf through its real form: typed id, pressed buttons, the bytes
// the game mode will read, and what the administrator is told.
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kestradesk/console_window.h"
#include "platform/files.h"
#include "tests/support/immutable.h"
#include "tests/support/recording_message_boxes.h"

namespace {
namespace fs = std::filesystem;
using platform::MessageIcon;

// Every message box the console shows carries this title, whether it reports success, a refusal or
// a failed write, so each test compares it on every recorded box.
const QString kTitle = QStringLiteral("Kestra Manager");
// The information text shown after each successful write; ConsoleWritesCommand expects it once per
// pressed button, not once per test.
const QString kDone = QStringLiteral("Действие над игроком успешно совершено!");
// Builds the expected critical message for a failed write by putting the reason into %1.
// obstacleReason supplies the reason, so one builder serves all four obstacles.
QString notWritten(const char* reason) {
    return QStringLiteral("Не удалось записать команду в файл ''admcmd.acf'': %1!")
        .arg(QString::fromUtf8(reason));
}

// Each test runs in a fresh temporary folder as the working folder, where the console writes.
class ConsoleTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX suffix in place, which is why name is a mutable string handed
    // over through data(). The new folder becomes the working folder because the console writes
    // admcmd.acf by its bare name.
    void SetUp() override {
        previousFolder_ = fs::current_path();
        std::string name = (fs::temp_directory_path() / "kestradesk-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr) << std::strerror(errno);
        folder_ = name;
        fs::current_path(folder_);
    }

    // Immutable flags are cleared first, because remove_all cannot delete an immutable file or
    // anything inside an immutable folder. The old working folder is restored before the temporary
    // one is removed, and removal errors go into an ignored error_code instead of throwing.
    void TearDown() override {
        for (const fs::path& path : immutable_) testsupport::setImmutable(path, false);
        fs::current_path(previousFolder_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // A path is recorded only after its flag is set, so TearDown clears exactly the flags this
    // test set. A failed chattr is fatal only inside this helper, so the caller must check
    // HasFatalFailure.
    void makeImmutable(const fs::path& path) {
        ASSERT_TRUE(testsupport::setImmutable(path, true))
            << "chattr +i " << path << ": " << std::strerror(errno);
        immutable_.push_back(path);
    }

    QLineEdit& idField() { return *window_.playerIdBox(); }

    // The button the administrator sees with this caption; there must be exactly one.
    QPushButton& button(const QString& caption) {
        // Finds the button by its visible caption, as an administrator would. A duplicate or
        // missing caption is reported as a non-fatal failure that names the caption.
        QPushButton* found = nullptr;
        for (QPushButton* candidate : window_.findChildren<QPushButton*>()) {
            if (candidate->text() != caption) continue;
            EXPECT_EQ(found, nullptr) << "two buttons captioned " << caption.toStdString();
            found = candidate;
        }
        EXPECT_NE(found, nullptr) << "no button captioned " << caption.toStdString();
        return *found;
    }

    // Names come in directory order. Comparing them with a one-element vector checks that no
    // temporary file or other leftover remains beside admcmd.acf.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // boxes_ is declared before window_, so it is built first and the window's reference to it is
    // live. Destruction runs in reverse, so the window goes before the recorder it writes to.
    testsupport::RecordingMessageBoxes boxes_;
    kestradesk::ConsoleWindow window_{boxes_};
    fs::path folder_;

private:
    fs::path previousFolder_;
    // Paths whose immutable flag TearDown must clear so the folder can be removed.
    std::vector<fs::path> immutable_;
};

struct WrittenCase {
    const char* label;
    std::optional<QString> typedId;  // nothing: the field as the window starts
    std::vector<QString> pressed;
    // The exact bytes of admcmd.acf: the id line, then the code of the last pressed button, each
    // ending in CR LF.
    std::string expectedBytes;
};

void PrintTo(const WrittenCase& c, std::ostream* out) { *out << c.label; }

class ConsoleWritesCommand : public ConsoleTest,
                             public ::testing::WithParamInterface<WrittenCase> {};

// id is read after any typing, so the final check proves that pressing buttons leaves the field's
// text unchanged.
TEST_P(ConsoleWritesCommand, FileHoldsIdAndCodeOfLastPress) {
    const WrittenCase& c = GetParam();
    if (c.typedId) idField().setText(*c.typedId);
    const QString id = idField().text();

    // Each click rewrites the whole file, so only the last press survives in the bytes, while
    // every press adds its own message box.
    for (const QString& caption : c.pressed) button(caption).click();

    EXPECT_EQ(platform::readFile("admcmd.acf"), c.expectedBytes);
    // This is fatal so the loop below never runs on a box count that does not match the number of
    // presses.
    ASSERT_EQ(boxes_.shown.size(), c.pressed.size());
    for (const auto& shown : boxes_.shown) {
        EXPECT_EQ(shown.title, kTitle);
        EXPECT_EQ(shown.text, kDone);
        EXPECT_EQ(shown.icon, MessageIcon::Information);
    }
    EXPECT_EQ(idField().text(), id);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"admcmd.acf"});
}

// Worked example: typing "12" and pressing the kick button gives "12\r\n1\r\n", the id line
// followed by code 1. An empty id still writes an empty first line. An untouched field writes "0",
// its starting text. Blanks around an id are kept exactly as typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleWritesCommand,
    ::testing::Values(
        WrittenCase{"KickTwelve", QStringLiteral("12"), {QStringLiteral("Кик")}, "12\r\n1\r\n"},
        WrittenCase{"BanEmptyId", QString(), {QStringLiteral("Бан")}, "\r\n2\r\n"},
        WrittenCase{
            "IdAtStart", std::nullopt, {QStringLiteral("Высадить из машины")}, "0\r\n3\r\n"},
        WrittenCase{"KillThenMuteKeepsLast",
                    QStringLiteral("5"),
                    {QStringLiteral("Убить"), QStringLiteral("Заткнуть")},
                    "5\r\n7\r\n"},
        WrittenCase{"BlanksKept",
                    QStringLiteral(" 7 "),
                    {QStringLiteral("Вылечить и дать броню")},
                    " 7 \r\n5\r\n"},
        WrittenCase{"CyrillicIdInWindows1251",
                    QStringLiteral("Вася"),
                    {QStringLiteral("Развооружить")},
                    "\xC2\xE0\xF1\xFF\r\n6\r\n"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// Each button pressed alone, in a fresh console, writes its own code.
struct ButtonCode {
    const char* label;
    const char* caption;
    // A single character, appended between the id line and the final CR LF.
    char code;
};

class EachButtonAlone : public ConsoleTest, public ::testing::WithParamInterface<ButtonCode> {};

TEST_P(EachButtonAlone, WritesItsOwnCode) {
    idField().setText(QStringLiteral("9"));
    button(QString::fromUtf8(GetParam().caption)).click();
    // For example, the Ban case expects "9\r\n2\r\n".
    EXPECT_EQ(platform::readFile("admcmd.acf"), std::string("9\r\n") + GetParam().code + "\r\n");
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, kDone);
}

INSTANTIATE_TEST_SUITE_P(Buttons, EachButtonAlone,
                         ::testing::Values(ButtonCode{"Kick", "Кик", '1'},
                                           ButtonCode{"Ban", "Бан", '2'},
                                           ButtonCode{"Eject", "Высадить из машины", '3'},
                                           ButtonCode{"Kill", "Убить", '4'},
                                           ButtonCode{"Heal", "Вылечить и дать броню", '5'},
                                           ButtonCode{"Disarm", "Развооружить", '6'},
                                           ButtonCode{"Mute", "Заткнуть", '7'}),
                         [](const auto& testInfo) { return std::string(testInfo.param.label); });

// An id that would not reach the game mode as typed is refused, and the last command stays.
struct RefusedId {
    const char* label;
    QString id;
    const char* message;
};

class ConsoleRefusesId : public ConsoleTest, public ::testing::WithParamInterface<RefusedId> {};

// The file is first filled with an older command, so the final checks prove a refused id leaves it
// byte for byte and creates no temporary file.
TEST_P(ConsoleRefusesId, WarnsAndKeepsTheFile) {
    ASSERT_TRUE(platform::replaceFile("admcmd.acf", "3\r\n4\r\n"));
    idField().setText(GetParam().id);
    button(QStringLiteral("Кик")).click();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].title, kTitle);
    EXPECT_EQ(boxes_.shown[0].text, QString::fromUtf8(GetParam().message));
    // The Warning icon separates a refused id from a failed write, which ConsoleCannotWrite
    // expects as Critical.
    EXPECT_EQ(boxes_.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(platform::readFile("admcmd.acf"), "3\r\n4\r\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"admcmd.acf"});
}

// In the Nul case, the explicit length of 2 keeps the trailing NUL character inside the QString.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleRefusesId,
    ::testing::Values(
        // Pasted, this would turn a kick into "kill player 5".
        RefusedId{"CrLf", QStringLiteral("5\r\n4"),
                  "Поле ''ID игрока'' не может содержать перевод строки!"},
        RefusedId{"Lf", QStringLiteral("5\n"),
                  "Поле ''ID игрока'' не может содержать перевод строки!"},
        RefusedId{"Nul", QString::fromUtf16(u"5\0", 2),
                  "Поле ''ID игрока'' не может содержать нулевой символ!"},
        RefusedId{"NotInCodePage", QStringLiteral("Jörg"),
                  "Поле ''ID игрока'' содержит символ ''ö'', которого нет в кодировке "
                  "windows-1251!"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// A fixed window: no maximise button, an icon of its own.
TEST_F(ConsoleTest, FrameOfAFixedWindowWithItsOwnIcon) {
    const Qt::WindowFlags flags = window_.windowFlags();
    // With CustomizeWindowHint set, only the buttons requested by hints appear, so the missing
    // maximise hint means there is no maximise button.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // An equal minimum and maximum size keep the window from being resized.
    EXPECT_EQ(window_.minimumSize(), window_.maximumSize());
    ASSERT_FALSE(window_.windowIcon().isNull());
    EXPECT_EQ(window_.windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
}

// The form's pixel geometry is fixed, so its font must leave every caption readable in full.
TEST_F(ConsoleTest, CaptionsFitTheirControls) {
    // Only buttons and labels are checked. The object name identifies the control whose caption
    // would be cut off.
    for (QWidget* control : window_.findChildren<QWidget*>()) {
        if (!qobject_cast<QPushButton*>(control) && !qobject_cast<QLabel*>(control)) continue;
        EXPECT_LE(control->sizeHint().width(), control->width())
            << control->objectName().toStdString();
    }
}

// An 11-byte command is replaced by a 6-byte one. If the tail of "123456\r\n1\r\n" outlived the
// shorter write, the file would not equal "1\r\n2\r\n".
TEST_F(ConsoleTest, LongerCommandIsReplacedWholeByShorterOne) {
    idField().setText(QStringLiteral("123456"));
    button(QStringLiteral("Кик")).click();
    idField().setText(QStringLiteral("1"));
    button(QStringLiteral("Бан")).click();
    EXPECT_EQ(platform::readFile("admcmd.acf"), "1\r\n2\r\n");
}

enum class Obstacle { ImmutableFolder, ImmutableFile, ReadOnlyModeFile, FolderNamedLikeFile };

// Only a folder in the file's place has its own reason; the three permission obstacles share one
// text.
const char* obstacleReason(Obstacle obstacle) {
    return obstacle == Obstacle::FolderNamedLikeFile
               ? "на месте файла находится папка"
               : "нет доступа: не хватает прав или файл защищён от записи";
}

// Supplies both the test-name suffix and PrintTo's text; "Unknown" is returned only for a value
// outside the enumerators.
const char* obstacleName(Obstacle obstacle) {
    switch (obstacle) {
        case Obstacle::ImmutableFolder:
            return "ImmutableFolder";
        case Obstacle::ImmutableFile:
            return "ImmutableFile";
        case Obstacle::ReadOnlyModeFile:
            return "ReadOnlyModeFile";
        case Obstacle::FolderNamedLikeFile:
            return "FolderNamedLikeFile";
    }
    return "Unknown";
}

void PrintTo(Obstacle obstacle, std::ostream* out) { *out << obstacleName(obstacle); }

class ConsoleCannotWrite : public ConsoleTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(ConsoleCannotWrite, TellsAdministratorAndKeepsOldFile) {
    const std::string oldBytes = "3\r\n4\r\n";
    // A directory stands where the file should be; every other obstacle starts from a real file
    // holding oldBytes.
    if (GetParam() == Obstacle::FolderNamedLikeFile) {
        fs::create_directory("admcmd.acf");
    } else {
        ASSERT_TRUE(platform::replaceFile("admcmd.acf", oldBytes));
    }
    switch (GetParam()) {
        case Obstacle::ImmutableFolder:
            // The kernel forbids creating, removing or renaming entries in an immutable folder.
            makeImmutable(folder_);
            break;
        case Obstacle::ImmutableFile:
            // An immutable file can be neither unlinked nor replaced by a rename over it.
            makeImmutable(folder_ / "admcmd.acf");
            break;
        case Obstacle::ReadOnlyModeFile:
            fs::permissions("admcmd.acf", fs::perms(0444));
            break;
        case Obstacle::FolderNamedLikeFile:
            break;
    }
    // makeImmutable's ASSERT returns only from that helper, so this check stops the test when
    // chattr failed, for example without the privilege to set the flag.
    if (HasFatalFailure()) return;

    idField().setText(QStringLiteral("12"));
    button(QStringLiteral("Кик")).click();

    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].title, kTitle);
    // Both sides are compared as std::string so a mismatch prints readable text.
    EXPECT_EQ(boxes_.shown[0].text.toStdString(),
              notWritten(obstacleReason(GetParam())).toStdString());
    EXPECT_EQ(boxes_.shown[0].icon, MessageIcon::Critical);
    // The obstacle must survive untouched: the folder stays a folder, and the file keeps its old
    // bytes.
    if (GetParam() == Obstacle::FolderNamedLikeFile) {
        EXPECT_TRUE(fs::is_directory("admcmd.acf"));
    } else {
        EXPECT_EQ(platform::readFile("admcmd.acf"), oldBytes);
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"admcmd.acf"});
}

INSTANTIATE_TEST_SUITE_P(Obstacles, ConsoleCannotWrite,
                         ::testing::Values(Obstacle::ImmutableFolder, Obstacle::ImmutableFile,
                                           Obstacle::ReadOnlyModeFile,
                                           Obstacle::FolderNamedLikeFile),
                         [](const auto& testInfo) { return obstacleName(testInfo.param); });

}  // namespace
