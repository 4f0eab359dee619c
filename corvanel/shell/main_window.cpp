#include "main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>

#include "corvanel/catalogue/description_editor.h"
#include "corvanel/catalogue/installation.h"
#include "corvanel/catalogue/mode_list.h"
#include "corvanel/catalogue/mode_list_box.h"
#include "corvanel/common/fixed_frame.h"
#include "corvanel/common/services.h"
#include "corvanel/server/apply_server_settings.h"
#include "corvanel/server/server_state_window.h"
#include "corvanel/shell/about_box.h"
#include "corvanel/shell/form_fonts.h"
#include "corvanel/shell/help_message.h"
#include "corvanel/shell/program_icon.h"
#include "corvanel/shell/unload_main_window.h"
#include "ui_Form1.h"

namespace corvanel {
namespace {

// The inner area below the menu bar, in pixels at 96 dpi.
constexpr int kInnerWidth = 658;
constexpr int kInnerHeight = 531;

}  // namespace

MainWindow::MainWindow(Services& services, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::Form1>()), services_(services) {
    ui_->setupUi(this);
    setWindowFlags(fixedFrameFlags(FrameKind::MainWindow));
    ui_->centralwidget->setFixedSize(kInnerWidth, kInnerHeight);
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

StartupResult MainWindow::start() { return initMainWindow(form(), services_); }

void MainWindow::connectHandlers() {
    Ui::Form1& ui = *ui_;
    // Settings and start-up.
    connect(ui.Check1, &QCheckBox::toggled, this, [this] { storeStartOption(form(), services_); });
    connect(ui.Combo1, &QComboBox::currentTextChanged, this,
            [this] { storeConnectionType(form(), services_); });

    // Mode catalogue: the mode list.
    connect(ui.List1, &ModeListBox::itemSelectionChanged, this,
            [this] { showModeSelection(form(), services_); });
    // A click on the selected mode changes no selection, yet its description may have been
    // saved anew meanwhile: every click shows it as it is now.
    connect(ui.List1, &ModeListBox::clicked, this,
            [this] { showModeSelection(form(), services_); });
    connect(ui.Command1, &QPushButton::clicked, this,
            [this] { refreshModeList(form(), services_, kCountPrefix); });
    connect(ui.update_list, &QAction::triggered, this,
            [this] { refreshModeList(form(), services_, kMenuCountPrefix); });

    // Mode catalogue: descriptions and installation.
    connect(ui.Command8, &QPushButton::clicked, this,
            [this] { openDescriptionEditor(this, services_); });
    connect(ui.your_desc, &QAction::triggered, this,
            [this] { openDescriptionEditor(this, services_); });
    connect(ui.Command6, &QPushButton::clicked, this,
            [this] { chooseModeFile(form(), services_); });
    connect(ui.open_amx, &QAction::triggered, this, [this] { chooseModeFile(form(), services_); });
    connect(ui.Command7, &QPushButton::clicked, this, [this] { installMode(form(), services_); });
    connect(ui.mode_install, &QAction::triggered, this, [this] { installMode(form(), services_); });

    // Server configuration and restart.
    connect(ui.Command2, &QPushButton::clicked, this, [this] {
        applyServerSettings(form(), services_, serverRestart_, CommandVariant::Full);
    });
    connect(ui.mode_select, &QAction::triggered, this, [this] {
        applyServerSettings(form(), services_, serverRestart_, CommandVariant::Menu);
    });
    connect(ui.server_state, &QAction::triggered, this,
            [this] { stateWindow().openStateWindow(); });

    // Shell: tray, exit, about box, help; the form's fonts and icon.
    applyMainWindowFonts(ui);
    setWindowIcon(programIcon());
    tray_ = new MainWindowTray(form(), this);
    connect(ui.Command3, &QPushButton::clicked, tray_, &MainWindowTray::minimizeToTray);
    connect(ui.min_to_tray, &QAction::triggered, tray_, &MainWindowTray::minimizeToTray);
    connect(ui.Command9, &QPushButton::clicked, this, [this] { unloadMainWindow(form()); });
    connect(ui.exit_program, &QAction::triggered, this, [this] { unloadMainWindow(form()); });
    connect(ui.menu_help, &QAction::triggered, this, [this] { showHelpMessage(this, services_); });
    connect(ui.menu_about, &QAction::triggered, this,
            [this] { showAboutBox(this, services_, *tray_); });
}

// A text box or the editable Combo1 claims keys such as Ctrl+A (select all) and Ctrl+E (end of
// line) for itself before the menu sees them. The controls of this window ask the window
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
