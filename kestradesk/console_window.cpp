/*
 * Builds the console form, attaches player completion to the id box and connects each of the seven
 * action buttons so that a click issues that button's action for the player id the box holds at
 * that moment. Each click goes through issueAdminCommand, which receives the window's message
 * boxes and the window itself.
 */
#include "kestradesk/console_window.h"

#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

#include "corvanel/common/fixed_frame.h"
#include "kestradesk/admin_command.h"
#include "kestradesk/player_completion.h"
#include "ui_ConsoleForm.h"

// The resources live in a static library: they are registered only when asked for by
// name, and the name must be declared outside any namespace.
static void registerConsoleResources() { Q_INIT_RESOURCE(kestradesk); }

namespace kestradesk {

QIcon consoleIcon() {
    // A function-local static is initialised once, on the first call, so the resources are
    // registered exactly once however often the icon is asked for.
    static const bool registered = (registerConsoleResources(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/kestradesk/kestradesk.png"));
}

ConsoleWindow::ConsoleWindow(platform::MessageBoxes& boxes, const platform::query::Endpoint& server,
                             QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ConsoleForm>()), boxes_(boxes) {
    ui_->setupUi(this);
    setWindowFlags(corvanel::fixedFrameFlags(corvanel::FrameKind::MainWindow));
    setWindowIcon(consoleIcon());
    // The completion is parented to the window, so Qt deletes it with the window; no pointer needs
    // to be kept.
    new PlayerCompletion(*ui_->Text2, server, this);

    const std::pair<QPushButton*, AdminAction> buttons[] = {
        {ui_->Command4, AdminAction::Kick},
        {ui_->Command5, AdminAction::Ban},
        {ui_->Command6, AdminAction::EjectFromVehicle},
        {ui_->Command7, AdminAction::Kill},
        {ui_->Command8, AdminAction::HealAndGiveArmour},
        {ui_->Command9, AdminAction::Disarm},
        {ui_->Command10, AdminAction::Mute},
    };
    for (const auto& [button, action] : buttons) {
        // The id is read when the button is clicked, not when it is connected, and the action is
        // captured by value so each lambda keeps its own.
        connect(button, &QPushButton::clicked, this,
                [this, action] { issueAdminCommand(ui_->Text2->text(), action, boxes_, this); });
    }
}

ConsoleWindow::~ConsoleWindow() = default;

QLineEdit* ConsoleWindow::playerIdBox() const { return ui_->Text2; }

}  // namespace kestradesk
