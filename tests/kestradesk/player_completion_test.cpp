// The id box of the console offers the players a loopback game server reports: on focus it
// asks, shows "id — name", and a pick puts only the id in the box, which the buttons then
// write as before. Without an answer the box is a plain text box again within a second.
#include "kestradesk/player_completion.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "kestradesk/console_window.h"
#include "platform/files.h"
#include "tests/support/query_answerer.h"
#include "tests/support/recording_message_boxes.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using kestradesk::PlayerCompletion;
using platform::query::Endpoint;
using testsupport::processEventsUntil;
using testsupport::QueryAnswerer;

// Per these cases, an omitted port becomes 7777 and localhost is matched without regard to case.
// The port must be digits directly after the colon, from 1 to 65535. Any host other than localhost
// must be four dotted numbers.
TEST(ServerAddressOption, AcceptedAndRefusedForms) {
    const std::pair<const char*, std::optional<Endpoint>> cases[] = {
        {"127.0.0.1:7777", Endpoint{{127, 0, 0, 1}, 7777}},
        {"10.1.2.3:7778", Endpoint{{10, 1, 2, 3}, 7778}},
        {"localhost:65535", Endpoint{{127, 0, 0, 1}, 65535}},
        {"LOCALHOST", Endpoint{{127, 0, 0, 1}, 7777}},
        {"192.168.0.9", Endpoint{{192, 168, 0, 9}, 7777}},
        {"127.0.0.1:0", std::nullopt},
        {"127.0.0.1:65536", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {"127.0.0.1:+7777", std::nullopt},
        {"127.0.0.1: 7777", std::nullopt},
        {":7777", std::nullopt},
        {"server.example:7777", std::nullopt},
        {"1.2.3:7777", std::nullopt},
        {"", std::nullopt},
    };
    // On failure, text names the case that did not match.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(kestradesk::parseServerAddress(QString::fromUtf8(text)), expected) << text;
}

class PlayerCompletionTest : public ::testing::Test {
protected:
    // folder_ is a member, so the temporary folder already exists when SetUp enters it.
    void SetUp() override {
        previousFolder_ = fs::current_path();
        fs::current_path(folder_.path());
        // The players are listed out of id order, while the offer is expected with id 3 before id
        // 12.
        server_.players = {{12, "\xC2\xE0\xF1\xFF", 10, 40}, {3, "Bob", 0, 12}};
    }
    void TearDown() override { fs::current_path(previousFolder_); }

    // window_ is optional so it is built only once the server endpoint is known. It is shown and
    // activated so focus and popups behave as they do on screen.
    void openWindow(const Endpoint& server) {
        window_.emplace(boxes_, server);
        window_->show();
        window_->activateWindow();
    }
    QLineEdit& idBox() { return *window_->playerIdBox(); }
    PlayerCompletion& completion() { return *window_->findChild<PlayerCompletion*>(); }

    // Sends a synthetic FocusIn carrying the chosen reason. The reason matters, because a
    // PopupFocusReason must not trigger a query.
    void focusIdBox(Qt::FocusReason reason = Qt::TabFocusReason) {
        QFocusEvent focus(QEvent::FocusIn, reason);
        QApplication::sendEvent(&idBox(), &focus);
    }
    // Sends a press and then a release. QLineEdit inserts the event's text, not its key code,
    // which lets Key_0 carry Cyrillic letters.
    static void key(QWidget& target, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&target, &release);
    }
    // Waits for the answer to a refresh: the list on offer is replaced once.
    bool waitForOffer(int timeoutMs) {
        bool changed = false;
        const auto connection = QObject::connect(&completion(), &PlayerCompletion::offeredChanged,
                                                 [&] { changed = true; });
        const bool came = processEventsUntil([&] { return changed; }, timeoutMs);
        QObject::disconnect(connection);
        return came;
    }

    testsupport::TempFolder folder_;
    QueryAnswerer server_;
    testsupport::RecordingMessageBoxes boxes_;
    // window_ is declared last, so it is destroyed first, before the answerer and the message-box
    // recorder it uses.
    std::optional<kestradesk::ConsoleWindow> window_;

private:
    fs::path previousFolder_;
};

TEST_F(PlayerCompletionTest, PickedPlayerPutsOnlyTheIdThatTheButtonsWrite) {
    openWindow(server_.endpoint());
    focusIdBox();
    ASSERT_TRUE(waitForOffer(3000));
    EXPECT_EQ(completion().offered(),
              (QStringList{QStringLiteral("3 — Bob"), QStringLiteral("12 — Вася")}));

    // Typing part of a name lists the player; picking the entry leaves the id alone.
    idBox().clear();
    key(idBox(), Qt::Key_0, QStringLiteral("В"));
    key(idBox(), Qt::Key_0, QStringLiteral("а"));
    QAbstractItemView& popup = *completion().completer().popup();
    ASSERT_TRUE(processEventsUntil([&] { return popup.isVisible(); }, 1000));
    // Exactly one entry matches the two typed letters.
    ASSERT_EQ(popup.model()->rowCount(), 1);
    // Down selects the first row and Return picks it; the box gets "12", not the entry's whole
    // text.
    key(popup, Qt::Key_Down);
    key(popup, Qt::Key_Return);
    EXPECT_EQ(idBox().text(), QStringLiteral("12"));

    for (QPushButton* button : window_->findChildren<QPushButton*>()) {
        // Kick writes the picked id, giving "12\r\n1\r\n".
        if (button->text() == QStringLiteral("Кик")) button->click();
    }
    EXPECT_EQ(platform::readFile("admcmd.acf"), "12\r\n1\r\n");
}

TEST_F(PlayerCompletionTest, DownOpensTheWholeListInFull) {
    server_.players.push_back({200, "Aleksandr_Konstantinovi", 0, 0});
    openWindow(server_.endpoint());
    focusIdBox();
    ASSERT_TRUE(waitForOffer(3000));
    // Down opens all three entries unfiltered while the box keeps its starting "0".
    key(idBox(), Qt::Key_Down);
    QAbstractItemView& popup = *completion().completer().popup();
    ASSERT_TRUE(processEventsUntil([&] { return popup.isVisible(); }, 1000));
    EXPECT_EQ(popup.model()->rowCount(), 3);
    EXPECT_EQ(idBox().text(), QStringLiteral("0"));
    // Wider than the narrow box where the entries need it, in the form's font, so no name
    // is cut off.
    EXPECT_EQ(popup.font(), idBox().font());
    // The viewport must be wider than the longest entry measured in the popup's own font.
    EXPECT_GT(popup.viewport()->width(), popup.fontMetrics().horizontalAdvance(
                                             QStringLiteral("200 — Aleksandr_Konstantinovi")));
}

TEST_F(PlayerCompletionTest, AsksOnFocusButNotWhenItsOwnListGivesTheFocusBack) {
    openWindow(server_.endpoint());
    // A predicate that is never true just runs events for 100 ms, letting the first focus and its
    // answer settle.
    processEventsUntil([] { return false; }, 100);  // the start's own focus and its answer
    // opcodes holds one character per request received, so its length counts requests.
    const auto asked = server_.opcodes.size();
    // This is the focus the box gets back when its own popup closes; no request may follow.
    focusIdBox(Qt::PopupFocusReason);
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(server_.opcodes.size(), asked);
    focusIdBox(Qt::MouseFocusReason);
    // A mouse focus sends two requests, recorded as "i" and then "d"; the next test treats "d" as
    // the request for the player list.
    EXPECT_TRUE(processEventsUntil([&] { return server_.opcodes.size() == asked + 2; }, 3000));
    EXPECT_EQ(server_.opcodes.substr(asked), "id");
}

// A one-byte id from a server of more than 256 slots may name another player.
TEST_F(PlayerCompletionTest, NothingOfferedWhereIdsCannotBeExact) {
    // With 257 slots, the information answer alone empties the offer, and offeredChanged still
    // fires.
    server_.maxPlayers = 257;
    openWindow(server_.endpoint());
    focusIdBox();
    ASSERT_TRUE(waitForOffer(3000));
    EXPECT_TRUE(completion().offered().isEmpty());
    EXPECT_EQ(server_.opcodes.find('d'), std::string::npos);  // the list is not even asked for
}

TEST_F(PlayerCompletionTest, StoppedServerEmptiesTheListAndTheBoxWorksAsBefore) {
    // The answerer is held in an optional so it can be stopped mid-test while its endpoint is
    // kept.
    std::optional<QueryAnswerer> running(std::in_place);
    running->players = server_.players;
    const Endpoint endpoint = running->endpoint();
    openWindow(endpoint);
    focusIdBox();
    ASSERT_TRUE(waitForOffer(3000));
    ASSERT_EQ(completion().offered().size(), 2);

    // Once the answerer is gone, the loopback refuses the port, so "no answer" arrives well inside
    // the one-second bound.
    running.reset();
    QElapsedTimer clock;
    clock.start();
    focusIdBox();
    ASSERT_TRUE(waitForOffer(3000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(completion().offered().isEmpty());

    // The emptied completion leaves the box writing typed ids as before: "7" with Ban gives
    // "7\r\n2\r\n".
    idBox().setText(QStringLiteral("7"));
    for (QPushButton* button : window_->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Бан")) button->click();
    }
    EXPECT_EQ(platform::readFile("admcmd.acf"), "7\r\n2\r\n");
    EXPECT_EQ(idBox().text(), QStringLiteral("7"));
}

}  // namespace
