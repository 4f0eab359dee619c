#include "platform/qt/server_query_client.h"

#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

// The socket is a plain UDP socket watched by the event loop: the few calls it needs do not
// warrant loading Qt's network library, and its dependencies, into every start of the
// programs.
struct ServerQueryClient::Pending {
    int socket = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* timer = nullptr;
    query::Endpoint server;
    std::string request;
    quint64 serial = 0;
};

namespace {

// A connected, non-blocking socket with the request sent; -1 when any step failed.
int sendRequest(const query::Endpoint& server, const std::string& request) {
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port);
    const auto& a = server.address;
    address.sin_addr.s_addr = htonl((std::uint32_t(a[0]) << 24) | (std::uint32_t(a[1]) << 16) |
                                    (std::uint32_t(a[2]) << 8) | std::uint32_t(a[3]));
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// A burst of stray datagrams is read in slices, so the window's other events get their turn.
constexpr int kDatagramsPerRead = 16;

}  // namespace

ServerQueryClient::ServerQueryClient(QObject* parent) : QObject(parent) {}

ServerQueryClient::~ServerQueryClient() {
    finish(query::Opcode::Information);
    finish(query::Opcode::DetailedPlayers);
}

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
    pending->timer = new QTimer(this);
    pending->timer->setSingleShot(true);
    connect(pending->timer, &QTimer::timeout, this, [this, opcode] {
        if (finish(opcode)) emit noAnswer(opcode);
    });
    pending->timer->start(timeout_);
    // A connected socket hears "port unreachable" from the loopback at once, so a stopped
    // server is known without waiting out the timeout.
    pending->socket = sendRequest(server, pending->request);
    if (pending->socket >= 0) {
        pending->notifier = new QSocketNotifier(pending->socket, QSocketNotifier::Read, this);
        connect(pending->notifier, &QSocketNotifier::activated, this,
                [this, opcode] { readAnswers(opcode); });
    } else {
        // Reported from the event loop, like every other outcome, never from inside the call.
        QTimer::singleShot(0, this, [this, opcode, serial = pending->serial] {
            if (slot(opcode) && slot(opcode)->serial == serial && finish(opcode))
                emit noAnswer(opcode);
        });
    }
    slot(opcode) = std::move(pending);
}

void ServerQueryClient::readAnswers(query::Opcode opcode) {
    // One byte more than an answer may have, so that an oversized datagram shows.
    std::array<char, query::kMaxAnswerSize + 1> buffer;
    for (int read = 0; read < kDatagramsPerRead; ++read) {
        Pending* pending = slot(opcode).get();
        if (!pending) return;
        const ssize_t size = ::recv(pending->socket, buffer.data(), buffer.size(), MSG_TRUNC);
        if (size < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;  // all read; wait on
            // The loopback's "port unreachable" for the request (or another error the
            // socket reports): nothing listens there, so there is no answer to wait for.
            if (finish(opcode)) emit noAnswer(opcode);
            return;
        }
        if (static_cast<std::size_t>(size) > query::kMaxAnswerSize) continue;
        const std::string_view answer(buffer.data(), static_cast<std::size_t>(size));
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
    // The notifier or the timer may be the sender of the signal being handled: they go
    // once that returns. The notifier stops watching before its socket is closed.
    if (pending->notifier != nullptr) {
        pending->notifier->setEnabled(false);
        pending->notifier->disconnect(this);
        pending->notifier->deleteLater();
    }
    if (pending->socket >= 0) ::close(pending->socket);
    pending->timer->disconnect(this);
    pending->timer->stop();
    pending->timer->deleteLater();
    return true;
}

}  // namespace platform
