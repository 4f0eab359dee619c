#pragma once
// A game server's query side in the test's own event loop: a UDP socket on a free loopback
// port that answers 'i' and 'd' requests from the players it is given, or stays silent. It
// only ever talks to the loopback address.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/server_query.h"

namespace testsupport {

class QueryAnswerer {
public:
    QueryAnswerer() {
        socket_.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket_, &QUdpSocket::readyRead, [this] { answer(); });
    }

    platform::query::Endpoint endpoint() const {
        return {{127, 0, 0, 1}, static_cast<std::uint16_t>(socket_.localPort())};
    }

    // What the server reports; windows-1251 bytes for the names.
    std::vector<platform::query::DetailedPlayer> players;
    std::uint16_t maxPlayers = 50;
    bool silent = false;
    // Datagrams sent before each real answer (strays the client must pass over), and
    // whether the real answer follows them.
    std::vector<std::string> strays;
    bool answerAfterStrays = true;
    int requests = 0;
    std::string opcodes;  // of every request, in order

private:
    static void put(std::string& out, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }

    void answer() {
        while (socket_.hasPendingDatagrams()) {
            const QNetworkDatagram request = socket_.receiveDatagram();
            ++requests;
            if (request.data().size() >= 11) opcodes += request.data().at(10);
            if (silent || request.data().size() < 11) continue;
            std::string out = request.data().left(11).toStdString();
            if (out.back() == 'i') {
                put(out, 0, 1);
                put(out, players.size(), 2);
                put(out, maxPlayers, 2);
                for (const char* text : {"Test server", "lvdm", "ru"}) {
                    put(out, std::string(text).size(), 4);
                    out += text;
                }
            } else if (out.back() == 'd') {
                put(out, players.size(), 2);
                for (const auto& player : players) {
                    put(out, player.id, 1);
                    put(out, player.name.size(), 1);
                    out += player.name;
                    put(out, static_cast<std::uint32_t>(player.score), 4);
                    put(out, player.ping, 4);
                }
            } else {
                continue;
            }
            for (const std::string& stray : strays) send(stray, request);
            if (answerAfterStrays) send(out, request);
        }
    }

    void send(const std::string& bytes, const QNetworkDatagram& request) {
        socket_.writeDatagram(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                              request.senderAddress(), static_cast<quint16>(request.senderPort()));
    }

    QUdpSocket socket_;
};

// Runs the event loop until `done` holds or `timeoutMs` passes; true when it held.
inline bool processEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired()) loop.quit();
    });
    check.start(5);
    if (!done()) loop.exec();
    return done();
}

}  // namespace testsupport
