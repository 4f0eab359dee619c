#pragma once
// The main window's trip to the notification area (tray) and back: the window hides and
// its icon shows with a tip naming the chosen mode; a left press or a right click on the
// icon brings the window back and takes the icon away.

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

#include "corvanel/common/main_form.h"

namespace corvanel {

// The tip of the icon: the chosen mode in the title's form, or that none is chosen; the
// tray keeps at most 64 characters of it.
QString trayTip(const QString& modeName);

inline constexpr int kTrayTipLength = 64;

class MainWindowTray : public QObject {
    Q_OBJECT
public:
    using AvailabilityCheck = std::function<bool()>;

    explicit MainWindowTray(const MainForm& form, QObject* parent = nullptr);

    // Command3, min_to_tray (Ctrl+T) and the about box's web link. On a desktop with no
    // notification area the window is minimised to the taskbar instead, so that it can
    // always be brought back.
    void minimizeToTray();

    // The icon's mouse actions: only a left press (Trigger) or a right click (Context)
    // restores the window.
    void restoreFromTray(QSystemTrayIcon::ActivationReason reason);

    // Takes the icon away; nothing happens when there is none.
    void removeIcon();

    QSystemTrayIcon& icon() { return icon_; }

    // Whether the desktop has a notification area; tests replace the desktop's answer.
    void setAvailabilityCheck(AvailabilityCheck check) { trayAvailable_ = std::move(check); }

private:
    MainForm form_;
    QSystemTrayIcon icon_;
    AvailabilityCheck trayAvailable_;
};

// The main window unloads (close box, Command9, exit_program): its tray icon goes.
void shutdownMainWindow(MainWindowTray& tray);

}  // namespace corvanel
