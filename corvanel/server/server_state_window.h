#pragma once
// The server state window Form4 ("Состояние сервера"), opened from the "Окно" menu and not
// modal: whether the folder's game server runs and its processes, the mode server.cfg names,
// the server's own log as it grows, and buttons to start, stop and restart the server
// through the same restart machinery as OK. It watches, reads and asks only while open; a
// server that ends on its own shows as stopped unexpectedly, without a message box.

#include <QDialog>

#include <cstdint>
#include <memory>

namespace Ui {
class Form4;
}

class QTimer;

namespace platform {
class ServerQueryClient;
}

namespace corvanel {

struct Services;
class ServerRestart;
class ServerLogFollower;
class ServerWatch;

class ServerStateWindow final : public QDialog {
    Q_OBJECT
public:
    ServerStateWindow(Services& services, ServerRestart& restart, QWidget* parent);
    ~ServerStateWindow() override;

    Ui::Form4& ui() { return *ui_; }
    ServerWatch& watch() { return *watch_; }
    ServerLogFollower& log() { return *log_; }

    // The menu command: shows the window, or brings it to the front when it is open.
    void openStateWindow();

    // How often the running server is asked who is online (a few seconds).
    void setQueryInterval(int milliseconds);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startServer();
    void stopServer();
    void restartServer();

    void showState();
    void showConfig();
    // The server's answers to the query protocol: asked every few seconds while the window is
    // open and the server runs, on the loopback address at server.cfg's port.
    void askServer();
    void followAnswers();
    void showNoAnswer();
    void showLogLines(int count);
    void reloadLog();
    // Something in the folder changed: look for the server's processes again shortly, once
    // for a burst of changes.
    void lookAgainSoon();
    void placeBesideMainWindow();

    std::unique_ptr<Ui::Form4> ui_;
    Services& services_;
    ServerRestart& restart_;
    ServerWatch* watch_;
    ServerLogFollower* log_;
    QTimer* lookAgain_;
    platform::ServerQueryClient* query_;
    QTimer* queryTimer_;
    std::uint16_t port_ = 7777;
    int queryInterval_;
    // Quick asks left while a server that just started has not answered yet.
    int quickAsks_ = 0;
    bool placed_ = false;
};

}  // namespace corvanel
