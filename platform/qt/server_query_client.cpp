#include "platform/qt/server_query_client.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace platform {

struct ServerQueryClient::Pending {
    QUdpSocket* socket = nullptr;
    QTimer* timer = nullptr;
    query::Endpoint server;
    std::string request;
    quint64 serial = 0;
};

namespace {

QHostAddress hostAddress(const query::Endpoint& server) {
    const auto& a = server.address;
    return QHostAddress((quint32(a[0]) << 24) | (quint32(a[1]) << 16) | (quint32(a[2]) << 8) |
                        quint32(a[3]));
}

// A burst of stray datagrams is read in slices, so the window's other events get their turn.
constexpr int kDatagramsPerRead = 16;

}  // namespace

ServerQueryClient::ServerQueryClient(QObject* parent) : QObject(parent) {}

ServerQueryClient::~ServerQueryClient() = default;

void ServerQueryClient::setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

void ServerQueryClient::requestInformation(const query::Endpoint& server) {
    start(query::Opcode::Information, server);
}

void ServerQueryClient::requestDetailedPlayers(const query::Endpoint& server) {
    start(query::Opcode::DetailedPlayers, server);
}

bool ServerQueryClient::isPending(query::Opcode opcode) const {
    return const_cast<ServerQueryClient*>(this)->slot(opcode) != nullptr;
}

std::unique_ptr<ServerQueryClient::Pending>& ServerQueryClient::slot(query::Opcode opcode) {
    return pending_[opcode == query::Opcode::Information ? 0 : 1];
}

void ServerQueryClient::start(query::Opcode opcode, const query::Endpoint& server) {
    finish(opcode);
    auto pending = std::make_unique<Pending>();
    pending->server = server;
    pending->request = query::buildRequest(server, opcode);
    pending->serial = ++serial_;
    pending->socket = new QUdpSocket(this);
    pending->timer = new QTimer(this);
    pending->timer->setSingleShot(true);
    QUdpSocket* socket = pending->socket;
    slot(opcode) = std::move(pending);

    connect(slot(opcode)->timer, &QTimer::timeout, this, [this, opcode] {
        if (finish(opcode)) emit noAnswer(opcode);
    });
    connect(socket, &QUdpSocket::readyRead, this, [this, opcode] { readAnswers(opcode); });
    // A connected socket hears "port unreachable" from the loopback at once, so a stopped
    // server is known without waiting out the timeout.
    connect(socket, &QUdpSocket::errorOccurred, this, [this, opcode](auto) {
        if (finish(opcode)) emit noAnswer(opcode);
    });
    slot(opcode)->timer->start(timeout_);

    socket->connectToHost(hostAddress(server), server.port);
    const QByteArray request(slot(opcode)->request.data(),
                             static_cast<qsizetype>(slot(opcode)->request.size()));
    if (socket->state() != QAbstractSocket::ConnectedState || socket->write(request) < 0) {
        // Reported from the event loop, like every other outcome, never from inside the call.
        QTimer::singleShot(0, this, [this, opcode, serial = slot(opcode)->serial] {
            if (slot(opcode) && slot(opcode)->serial == serial && finish(opcode))
                emit noAnswer(opcode);
        });
    }
}

void ServerQueryClient::readAnswers(query::Opcode opcode) {
    for (int read = 0; read < kDatagramsPerRead; ++read) {
        Pending* pending = slot(opcode).get();
        if (!pending) return;
        if (!pending->socket->hasPendingDatagrams()) {
            // Readable with nothing to read: the loopback's "port unreachable" for the
            // request (Qt takes the error while looking for a datagram and reports none).
            // Nothing listens there, so there is no answer to wait for.
            if (read == 0 && finish(opcode)) emit noAnswer(opcode);
            return;
        }
        const qint64 size = pending->socket->pendingDatagramSize();
        const QNetworkDatagram datagram =
            pending->socket->receiveDatagram(static_cast<qint64>(query::kMaxAnswerSize) + 1);
        if (size < 0 || size > static_cast<qint64>(query::kMaxAnswerSize)) continue;
        const QByteArray data = datagram.data();
        const std::string_view answer(data.constData(), static_cast<std::size_t>(data.size()));
        const query::Endpoint server = pending->server;
        if (opcode == query::Opcode::Information) {
            if (auto information = query::parseInformation(answer, server)) {
                finish(opcode);
                emit informationReceived(*information);
                return;
            }
        } else if (auto players = query::parseDetailedPlayers(answer, server)) {
            finish(opcode);
            emit detailedPlayersReceived(*players);
            return;
        }
    }
}

bool ServerQueryClient::finish(query::Opcode opcode) {
    std::unique_ptr<Pending> pending = std::move(slot(opcode));
    if (!pending) return false;
    // The socket may be the sender of the signal being handled: it goes once that returns.
    pending->socket->disconnect(this);
    pending->timer->disconnect(this);
    pending->timer->stop();
    pending->socket->deleteLater();
    pending->timer->deleteLater();
    return true;
}

}  // namespace platform
