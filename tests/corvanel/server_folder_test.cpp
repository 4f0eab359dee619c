// The program folder of an installed mode manager: --folder wins, otherwise the server folder
// is asked for once with the folder dialog and remembered in the settings store; a copy or a
// link in a server folder keeps its own folder.

#include "corvanel/settings/server_folder.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "corvanel/common/program_messages.h"
#include "corvanel/settings/settings_store.h"
#include "platform/registry.h"
#include "tests/support/recording_message_boxes.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using corvanel::FolderStart;

// A windows-1251 folder name ("Сервер"), not valid UTF-8.
const std::string kAnsiName = "\xD1\xE5\xF0\xE2\xE5\xF0";

// Scripts the folder dialog by handing out queued answers in order and recording every question,
// so a test can tell how often the dialog opened and where it started; an empty queue answers with
// std::nullopt, which stands for cancelling the dialog.
class AnsweringFolderChooser final : public corvanel::FolderChooser {
public:
    std::optional<fs::path> chooseFolder(const QString& title, const fs::path& start) override {
        // The question is recorded before the queue is looked at, so a cancel still counts as one
        // opening of the dialog.
        asked.push_back({title, start});
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    struct Question {
        QString title;
        fs::path startFolder;
    };
    std::deque<std::optional<fs::path>> answers;
    std::vector<Question> asked;
};

// Each test gets its own temporary folder with a registry file inside it, so whatever
// chooseProgramFolder remembers carries over between choose() calls in one test but never into the
// next test.
class ServerFolderTest : public ::testing::Test {
protected:
    // The mode.txt file is what makes a folder acceptable as a server folder;
    // FolderWithoutModeListIsRefusedAndAskedAgain shows a folder without it being refused.
    fs::path serverFolder(const std::string& name) {
        const fs::path folder = temp_.path() / name;
        fs::create_directories(folder);
        std::ofstream(folder / "mode.txt") << "Список модов\r\n";
        return folder;
    }
    std::optional<fs::path> choose(const FolderStart& start) {
        return corvanel::chooseProgramFolder(start, registry, chooser, messages);
    }
    // A start marked installed, with no --folder given, which takes the path that uses the
    // remembered folder or asks for one.
    FolderStart installed() {
        FolderStart start;
        start.ownFolder = "/usr/bin";
        start.installed = true;
        return start;
    }

    testsupport::TempFolder temp_;
    // registry is declared after temp_, and members are built in declaration order, so
    // temp_.path() already exists when the registry is made.
    platform::Registry registry{temp_.path() / "registry"};
    AnsweringFolderChooser chooser;
    testsupport::RecordingMessageBoxes messages;
};

// The folder name is not valid UTF-8, so getting the same path back from the second call shows
// that the stored folder kept its exact bytes.
TEST_F(ServerFolderTest, InstalledProgramAsksOnceAndRemembersTheFolderAsBytes) {
    const fs::path server = serverFolder(kAnsiName);
    chooser.answers = {server};
    EXPECT_EQ(choose(installed()), server);
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, corvanel::kChooseServerFolderTitle);
    EXPECT_EQ(chooser.asked[0].startFolder, fs::path(qgetenv("HOME").toStdString()));

    // The next start uses the remembered folder without asking: its bytes came back whole.
    EXPECT_EQ(choose(installed()), server);
    // The count is still 1, so the second call read the folder from the registry instead of
    // opening the dialog.
    EXPECT_EQ(chooser.asked.size(), 1u);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ServerFolderTest, FolderOptionWinsAndIsNotRemembered) {
    const fs::path remembered = serverFolder("remembered");
    const fs::path given = serverFolder("given");
    chooser.answers = {remembered};
    ASSERT_EQ(choose(installed()), remembered);

    FolderStart start = installed();
    start.folderOption = given;
    EXPECT_EQ(choose(start), given);
    // A copy in a server folder takes --folder too.
    start.installed = false;
    start.ownFolder = remembered;
    EXPECT_EQ(choose(start), given);
    // The remembered folder comes back unchanged and the dialog opened only once, so neither
    // --folder call wrote to the registry.
    EXPECT_EQ(choose(installed()), remembered);
    EXPECT_EQ(chooser.asked.size(), 1u);
}

TEST_F(ServerFolderTest, CopyOrLinkInAServerFolderKeepsItsOwnFolder) {
    const fs::path remembered = serverFolder("remembered");
    chooser.answers = {remembered};
    ASSERT_EQ(choose(installed()), remembered);

    // Only ownFolder is set, and that folder is never created and has no mode.txt, yet it is
    // returned as it is: a copy's own folder is not checked for a mode list.
    FolderStart start;
    start.ownFolder = temp_.path() / "elsewhere";
    EXPECT_EQ(choose(start), start.ownFolder);
    EXPECT_EQ(chooser.asked.size(), 1u);
}

TEST_F(ServerFolderTest, FolderWithoutModeListIsRefusedAndAskedAgain) {
    const fs::path empty = temp_.path() / "empty";
    fs::create_directories(empty);
    const fs::path server = serverFolder("server");
    // The first answer has no mode.txt, so it is refused with a warning and the second answer is
    // taken.
    chooser.answers = {empty, server};
    EXPECT_EQ(choose(installed()), server);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, corvanel::kProgramTitle);
    EXPECT_EQ(messages.shown[0].text, corvanel::kNoModeListInFolder);
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Warning);
    ASSERT_EQ(chooser.asked.size(), 2u);
    EXPECT_EQ(chooser.asked[1].startFolder, empty);  // the dialog reopens where it was left
}

TEST_F(ServerFolderTest, CancelEndsAndRemembersNothing) {
    // The answer queue is empty, so the dialog is cancelled; the second call opens it again, which
    // shows that nothing was stored.
    EXPECT_EQ(choose(installed()), std::nullopt);
    const fs::path server = serverFolder("server");
    chooser.answers = {server};
    EXPECT_EQ(choose(installed()), server);
    EXPECT_EQ(chooser.asked.size(), 2u);
}

TEST_F(ServerFolderTest, RememberedFolderThatLostItsModeListIsAskedForAgain) {
    const fs::path old = serverFolder("old");
    chooser.answers = {old};
    ASSERT_EQ(choose(installed()), old);
    // Removing mode.txt makes the remembered folder unacceptable on the next start.
    fs::remove(old / "mode.txt");

    const fs::path server = serverFolder("new");
    chooser.answers = {server};
    EXPECT_EQ(choose(installed()), server);
    ASSERT_EQ(chooser.asked.size(), 2u);
    EXPECT_EQ(chooser.asked[1].startFolder, temp_.path());  // beside the folder it had
    // The answer queue is now empty, so this call would get std::nullopt if it opened the dialog;
    // getting the new folder back shows it was remembered.
    EXPECT_EQ(choose(installed()), server);
}

TEST_F(ServerFolderTest, InstalledIsTheLayoutWithTheDesktopEntryBeside) {
    const fs::path bin = temp_.path() / "usr" / "bin";
    fs::create_directories(bin);
    EXPECT_FALSE(corvanel::isInstalledProgramFolder(bin));
    // bin is temp/usr/bin, and the desktop entry sits at temp/usr/share/applications, reached from
    // bin through ../share/applications; temp itself has no such neighbour, so it counts as not
    // installed.
    fs::create_directories(temp_.path() / "usr" / "share" / "applications");
    std::ofstream(temp_.path() / "usr/share/applications/org.example.corvanel.desktop") << "";
    EXPECT_TRUE(corvanel::isInstalledProgramFolder(bin));
    EXPECT_FALSE(corvanel::isInstalledProgramFolder(temp_.path()));
}

TEST(FolderNameTextTest, Utf8NamesAreDecodedAndOthersKeepTheirAnsiBytes) {
    EXPECT_EQ(corvanel::folderNameText("/srv/сервер"), QStringLiteral("/srv/сервер"));
    const QString ansi = corvanel::folderNameText("/srv/" + kAnsiName);
    // The bytes are not valid UTF-8, so they are read as a windows-1251 name instead of being
    // rejected or replaced.
    EXPECT_EQ(ansi, QStringLiteral("/srv/Сервер"));
}

}  // namespace
