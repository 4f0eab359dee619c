#pragma once
// The restart of the game server after OK: a close request to the running server, a pause of
// three ticks of the main window's 100 ms timer `Timer1`, then a new start.

#include <QPointer>
#include <QTimer>

namespace corvanel {

struct Services;

class ServerRestart {
public:
    // `owner` is the main window: `Timer1` is one of its children, like a control of the form.
    ServerRestart(QObject& owner, Services& services);
    ~ServerRestart();
    ServerRestart(const ServerRestart&) = delete;
    ServerRestart& operator=(const ServerRestart&) = delete;

    // Posts the close request and (re)arms the pause; returns at once. A second request
    // during the pause starts the count again, so two quick OKs give one start.
    void request_server_restart();

    // The timer runs only while a restart is pending.
    bool pending() const { return Timer1 && Timer1->isActive(); }

    static constexpr int kTickMilliseconds = 100;
    static constexpr qint16 kStartTick = 3;

private:
    void tick();

    Services& services_;
    QPointer<QTimer> Timer1;
    // Ticks since the pause was last armed; stays at the start tick after a failed start.
    qint16 restart_ticks = 0;
};

}  // namespace corvanel
