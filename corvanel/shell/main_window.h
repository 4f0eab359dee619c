#pragma once
// The main window: its form, wired to the handlers of the subsystems, and its start-up.

#include <QMainWindow>

#include <functional>

#include "corvanel/common/main_form.h"
#include "corvanel/server/server_restart.h"
#include "corvanel/shell/startup.h"
#include "corvanel/shell/tray_icon.h"

namespace corvanel {

struct Services;
class ServerStateWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up; the window may be shown only when it reports Shown.
    StartupResult start();

    MainForm& form() { return form_; }
    // The server state window, made on first use.
    ServerStateWindow& stateWindow();
    // The one start/stop/restart machinery of the program folder's server.
    ServerRestart& serverRestart() { return serverRestart_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Keeps the menu's shortcut keys for the menu wherever the focus is in the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectHandlers();
    // Runs `handler` on the command's button and on its menu command.
    void onCommand(MainCommand command, std::function<void(CommandSource)> handler);
    void giveShortcutsToTheMenu();

    MainForm form_{*this};
    Services& services_;
    // Server configuration and restart.
    ServerRestart serverRestart_{*this, services_};
    ServerStateWindow* stateWindow_ = nullptr;  // child of the window, made when first opened

    // Shell.
    MainWindowTray* tray_ = nullptr;  // child of the window
};

}  // namespace corvanel
