#pragma once
// Completion of the player id box from the players the game server reports online, so the
// administrator need not be in the game to learn an id. The list is asked for each time the
// box gets the focus; it offers "12 — Вася" and picking one puts just "12" in the box. Without
// an answer from the server the box has no completions and works as a plain text box.
//
// The protocol carries a player's id in one byte, so the list is offered only when the server
// reports at most 256 slots: on a larger server an id read from it could name another player.

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/server_query.h"

class QCompleter;
class QLineEdit;
class QStringListModel;

namespace platform {
class ServerQueryClient;
}

namespace kestradesk {

// "HOST:PORT" or "HOST" (port 7777), HOST an IPv4 address or "localhost"; nothing when the
// text is not such an address.
std::optional<platform::query::Endpoint> parseServerAddress(const QString& text);

class PlayerCompletion final : public QObject {
    Q_OBJECT
public:
    PlayerCompletion(QLineEdit& idBox, const platform::query::Endpoint& server,
                     QObject* parent = nullptr);
    ~PlayerCompletion() override;

    // The completions on offer now, "id — name" in order of id.
    QStringList offered() const;
    QCompleter& completer() const { return *completer_; }

    // Asks the server for the players online; the box's focus does the same.
    void refresh();

signals:
    // The list on offer was replaced (possibly by an empty one).
    void offeredChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void offer(const QStringList& entries);

    QLineEdit& idBox_;
    platform::query::Endpoint server_;
    platform::ServerQueryClient* query_;
    QStringListModel* model_;
    QCompleter* completer_;
};

}  // namespace kestradesk
