#pragma once
// The console's one window: a player id field and one button per admin action. The id field
// offers the players that the game server at `server` reports online.

#include <QIcon>
#include <QWidget>

#include <memory>

#include "platform/qt/message_boxes.h"
#include "platform/server_query.h"

class QLineEdit;

namespace Ui {
class ConsoleForm;
}

namespace kestradesk {

// The console's own 32 x 32 icon.
QIcon consoleIcon();

class ConsoleWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleWindow(platform::MessageBoxes& boxes,
                           const platform::query::Endpoint& server = {}, QWidget* parent = nullptr);
    ~ConsoleWindow() override;

    // The player id box (`Text2`): what every action button writes as the player's id.
    QLineEdit* playerIdBox() const;

private:
    std::unique_ptr<Ui::ConsoleForm> ui_;
    platform::MessageBoxes& boxes_;
};

}  // namespace kestradesk
