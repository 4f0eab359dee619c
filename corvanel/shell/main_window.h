#pragma once
// The main window Form1: the generated controls, wired to the handlers of the subsystems.

#include <QMainWindow>

#include <memory>

#include "corvanel/common/main_form.h"
#include "corvanel/server/server_restart.h"
#include "corvanel/settings/startup.h"
#include "corvanel/shell/tray_icon.h"

namespace Ui {
class Form1;
}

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

    Ui::Form1& ui() { return *ui_; }
    // The server state window, made on first use.
    ServerStateWindow& stateWindow();
    MainForm form() { return MainForm{*ui_, *this}; }
    // The one start/stop/restart machinery of the program folder's server.
    ServerRestart& serverRestart() { return serverRestart_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Keeps the menu's shortcut keys for the menu wherever the focus is in the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectHandlers();
    void giveShortcutsToTheMenu();

    std::unique_ptr<Ui::Form1> ui_;
    Services& services_;
    // Server configuration and restart.
    ServerRestart serverRestart_{*this, services_};
    ServerStateWindow* stateWindow_ = nullptr;  // child of the window, made when first opened

    // Shell.
    MainWindowTray* tray_ = nullptr;  // child of the window
};

}  // namespace corvanel
