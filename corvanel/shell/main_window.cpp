#include "main_window.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "corvanel/catalogue/mode_list.h"
#include "corvanel/common/services.h"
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
    ui_->centralwidget->setFixedSize(kInnerWidth, kInnerHeight);
    setFixedSize(kInnerWidth, kInnerHeight + menuBar()->sizeHint().height());
    connectHandlers();
}

MainWindow::~MainWindow() = default;

StartupResult MainWindow::start() { return init_main_window(form(), services_); }

void MainWindow::connectHandlers() {
    Ui::Form1& ui = *ui_;
    // Settings and start-up.
    connect(ui.Check1, &QCheckBox::toggled, this,
            [this] { store_start_option(form(), services_); });
    connect(ui.Combo1, &QComboBox::currentTextChanged, this,
            [this] { store_connection_type(form(), services_); });

    // Mode catalogue: the mode list.
    connect(ui.List1, &QListWidget::itemSelectionChanged, this,
            [this] { show_mode_selection(form(), services_); });
    connect(ui.Command1, &QPushButton::clicked, this,
            [this] { refresh_mode_list(form(), services_, kCountPrefix); });
    connect(ui.update_list, &QAction::triggered, this,
            [this] { refresh_mode_list(form(), services_, kMenuCountPrefix); });

    // Mode catalogue: descriptions and installation.

    // Server configuration and restart.

    // Shell: tray, exit, about box, help.
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
}

}  // namespace corvanel
