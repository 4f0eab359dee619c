#include "tray_icon.h"

#include <QMainWindow>

#include "corvanel/catalogue/mode_list.h"

namespace corvanel {

QString trayTip(const QString& modeName) {
    const QString tip =
        modeName.isEmpty() ? QStringLiteral("CORVANEL v4.3 - мод не выбран!") : modeTitle(modeName);
    return tip.left(kTrayTipLength);
}

MainWindowTray::MainWindowTray(const MainForm& form, QObject* parent)
    : QObject(parent), form_(form), trayAvailable_(&QSystemTrayIcon::isSystemTrayAvailable) {
    // Queued: taking the icon away deletes the platform's icon window, which must not
    // happen while that window is still handling the mouse event being reported.
    connect(&icon_, &QSystemTrayIcon::activated, this, &MainWindowTray::restoreFromTray,
            Qt::QueuedConnection);
}

void MainWindowTray::minimizeToTray() {
    if (!trayAvailable_()) {
        form_.window.showMinimized();
        return;
    }
    form_.window.hide();
    icon_.setIcon(form_.window.windowIcon());
    // Fixed now: the window's contents cannot change while it is hidden.
    icon_.setToolTip(trayTip(selectedModeName(form_)));
    icon_.show();
}

void MainWindowTray::restoreFromTray(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) return;
    // Shown before the icon goes, so that the program never lacks a visible window.
    form_.window.show();
    form_.window.activateWindow();
    removeIcon();
}

void MainWindowTray::removeIcon() { icon_.hide(); }

void shutdownMainWindow(MainWindowTray& tray) { tray.removeIcon(); }

}  // namespace corvanel
