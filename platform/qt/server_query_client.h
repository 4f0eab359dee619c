#pragma once
// Asks the game server over its UDP query protocol (platform/server_query.h) from a window,
// without ever blocking it: the request goes out at once and the answer arrives as a signal
// from the event loop.
//
//   platform::ServerQueryClient query(this);          // one per window, lives with it
//   connect(&query, &platform::ServerQueryClient::informationReceived, this,
//           [](const platform::query::ServerInformation& info) { ... });
//   connect(&query, &platform::ServerQueryClient::detailedPlayersReceived, this,
//           [](const std::vector<platform::query::DetailedPlayer>& players) { ... });
//   connect(&query, &platform::ServerQueryClient::noAnswer, this,
//           [](platform::query::Opcode opcode) { ... });
//   query.requestInformation({{127, 0, 0, 1}, 7777});       // 'i'
//   query.requestDetailedPlayers({{127, 0, 0, 1}, 7777});   // 'd'
//
// Every request ends with exactly one of its signals: the parsed answer, or noAnswer with the
// request's opcode when no valid answer came within the timeout (1000 ms unless setTimeout
// says otherwise), at once when nothing listens on the server's port, or when the request
// could not be sent. Datagrams that are not a well-formed answer to the request (another
// opcode, another server, malformed, truncated, oversized) are dropped and the wait goes on.
//
// At most one request of each kind is under way: a new one replaces one still pending, which
// then ends without a signal. Nothing is sent unless asked, so a window that stops asking
// causes no traffic; destroying the client abandons what is pending, silently.
//
// Texts in the answers are the server's windows-1251 bytes: decode them with
// platform::fromAnsiString (platform/qt/ansi_codepage.h) for display.

#include <QObject>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/server_query.h"

namespace platform {

class ServerQueryClient final : public QObject {
    Q_OBJECT
public:
    explicit ServerQueryClient(QObject* parent = nullptr);
    ~ServerQueryClient() override;

    void setTimeout(std::chrono::milliseconds timeout);

    void requestInformation(const query::Endpoint& server);
    void requestDetailedPlayers(const query::Endpoint& server);

    // True while a request of this kind waits for its answer.
    bool isPending(query::Opcode opcode) const;

signals:
    void informationReceived(const platform::query::ServerInformation& information);
    void detailedPlayersReceived(const std::vector<platform::query::DetailedPlayer>& players);
    void noAnswer(platform::query::Opcode opcode);

private:
    struct Pending;
    void start(query::Opcode opcode, const query::Endpoint& server);
    void readAnswers(query::Opcode opcode);
    // Ends the request of this kind; true when one was pending.
    bool finish(query::Opcode opcode);
    std::unique_ptr<Pending>& slot(query::Opcode opcode);

    std::chrono::milliseconds timeout_{1000};
    quint64 serial_ = 0;
    std::array<std::unique_ptr<Pending>, 2> pending_;
};

}  // namespace platform
