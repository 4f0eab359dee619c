#pragma once
// Waiting while the Qt event loop runs, so that timers, socket reads and file watches of the
// code under test get their turn.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Runs the event loop until `done` holds or `limit` passes; true when it held.
inline bool runEventsUntil(const std::function<bool()>& done,
                           std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(limit.count())) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs the event loop for `span`, whatever happens.
inline void runEventsFor(std::chrono::milliseconds span) {
    runEventsUntil([] { return false; }, span);
}

}  // namespace testsupport
