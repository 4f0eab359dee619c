#include "main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPushButton>

#include "corvanel/catalogue/description_editor.h"
#include "corvanel/catalogue/installation.h"
#include "corvanel/catalogue/mode_list.h"
#include "corvanel/catalogue/mode_list_box.h"
#include "corvanel/common/fixed_frame.h"
#include "corvanel/common/main_form.h"
#include "corvanel/common/services.h"
#include "corvanel/server/apply_server_settings.h"
#include "corvanel/server/server_state_window.h"
#include "corvanel/shell/about_box.h"
#include "corvanel/shell/form_fonts.h"
#include "corvanel/shell/help_message.h"
#include "corvanel/shell/program_icon.h"
#include "corvanel/shell/unload_main_window.h"

namespace corvanel {
namespace {

// The inner area below the menu bar, in pixels at 96 dpi.
constexpr int kInnerWidth = 658;
constexpr int kInnerHeight = 531;

}  // namespace

MainWindow::MainWindow(Services& services, QWidget* parent)
    : QMainWindow(parent), services_(services) {
    setWindowFlags(fixedFrameFlags(FrameKind::MainWindow));
    form_.formArea()->setFixedSize(kInnerWidth, kInnerHeight);
    setFixedSize(kInnerWidth, kInnerHeight + menuBar()->sizeHint().height());
    connectHandlers();
    giveShortcutsToTheMenu();
}

MainWindow::~MainWindow() = default;

ServerStateWindow& MainWindow::stateWindow() {
    if (stateWindow_ == nullptr)
        stateWindow_ = new ServerStateWindow(services_, serverRestart_, this);
    return *stateWindow_;
}

StartupResult MainWindow::start() { return initMainWindow(form_, services_); }

void MainWindow::onCommand(MainCommand command, std::function<void(CommandSource)> handler) {
    if (QPushButton* button = form_.button(command)) {
        connect(button, &QPushButton::clicked, this, [handler] { handler(CommandSource::Button); });
    }
    if (QAction* action = form_.menuCommand(command)) {
        connect(action, &QAction::triggered, this, [handler] { handler(CommandSource::Menu); });
    }
}

void MainWindow::connectHandlers() {
    // Settings: the two fields stored at every change, start-up's filling included.
    connect(form_.startOptionBox(), &QCheckBox::toggled, this,
            [this] { storeStartOption(form_, services_); });
    connect(form_.connectionTypeBox(), &QComboBox::currentTextChanged, this,
            [this] { storeConnectionType(form_, services_); });

    // Mode catalogue: the mode list.
    ModeListBox* modeList = form_.modeList();
    connect(modeList, &ModeListBox::itemSelectionChanged, this,
            [this] { showModeSelection(form_, services_); });
    // A click on the selected mode changes no selection, yet its description may have been
    // saved anew meanwhile: every click shows it as it is now.
    connect(modeList, &ModeListBox::clicked, this, [this] { showModeSelection(form_, services_); });
    onCommand(MainCommand::RefreshList, [this](CommandSource source) {
        refreshModeList(form_, services_,
                        source == CommandSource::Button ? kCountPrefix : kMenuCountPrefix);
    });

    // Mode catalogue: descriptions and installation.
    onCommand(MainCommand::EditDescription,
              [this](CommandSource) { openDescriptionEditor(this, services_); });
    onCommand(MainCommand::ChooseModeFile,
              [this](CommandSource) { chooseModeFile(form_, services_); });
    onCommand(MainCommand::InstallMode, [this](CommandSource) { installMode(form_, services_); });

    // Server configuration and restart.
    onCommand(MainCommand::Apply, [this](CommandSource source) {
        applyServerSettings(
            form_, services_, serverRestart_,
            source == CommandSource::Button ? CommandVariant::Full : CommandVariant::Menu);
    });
    onCommand(MainCommand::ShowServerState,
              [this](CommandSource) { stateWindow().openStateWindow(); });

    // Shell: tray, exit, about box, help; the form's fonts and icon.
    applyMainWindowFonts(form_);
    setWindowIcon(programIcon());
    tray_ = new MainWindowTray(form_, this);
    onCommand(MainCommand::MinimizeToTray, [this](CommandSource) { tray_->minimizeToTray(); });
    onCommand(MainCommand::Exit, [this](CommandSource) { unloadMainWindow(form_); });
    onCommand(MainCommand::Help, [this](CommandSource) { showHelpMessage(this, services_); });
    onCommand(MainCommand::About, [this](CommandSource) { showAboutBox(this, services_, *tray_); });
}

// A text box or the editable connection type claims keys such as Ctrl+A (select all) and Ctrl+E
// (end of line) for itself before the menu sees them. The controls of this window ask the window
// first: a key that is a menu command's shortcut is left to the menu.
void MainWindow::giveShortcutsToTheMenu() {
    for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : findChildren<QAction*>()) {
            if (action->isEnabled() && !action->shortcut().isEmpty() &&
                action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
                // Not accepted: the key goes on to the shortcut, not to the control.
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    shutdownMainWindow(*tray_);
    event->accept();
}

}  // namespace corvanel
