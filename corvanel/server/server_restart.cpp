#include "server_restart.h"

#include "server_contract.h"

namespace corvanel {

ServerRestart::ServerRestart(QObject& owner, Services& services)
    : services_(services), Timer1(new QTimer(&owner)) {
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTickMilliseconds);
    QObject::connect(Timer1, &QTimer::timeout, Timer1, [this] { tick(); });
}

ServerRestart::~ServerRestart() {
    // Gone with the window when it goes first; otherwise no tick may reach a dead counter.
    delete Timer1.data();
}

void ServerRestart::request_server_restart() {
    requestServerClose(services_);
    Timer1->start();
    restart_ticks = 0;
}

void ServerRestart::tick() {
    ++restart_ticks;
    if (restart_ticks != kStartTick) return;
    Timer1->stop();
    // A failed start ends the tick without a message and without retry.
    if (!startServer(services_)) return;
    restart_ticks = 0;
}

}  // namespace corvanel
