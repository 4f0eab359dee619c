#pragma once
// The console's one window: a player id field and one button per admin action.

#include <QIcon>
#include <QWidget>

#include <memory>

#include "platform/qt/message_boxes.h"

namespace Ui {
class ConsoleForm;
}

namespace kestradesk {

// The console's own 32 x 32 icon.
QIcon consoleIcon();

class ConsoleWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleWindow(platform::MessageBoxes& boxes, QWidget* parent = nullptr);
    ~ConsoleWindow() override;

private:
    std::unique_ptr<Ui::ConsoleForm> ui_;
    platform::MessageBoxes& boxes_;
};

}  // namespace kestradesk
