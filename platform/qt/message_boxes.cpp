#include "message_boxes.h"

#include <QMessageBox>

namespace platform {

void QtMessageBoxes::show(QWidget* parent, const QString& title, const QString& text,
                          MessageIcon icon) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setAccessibleName(title);
    box.setAccessibleDescription(text);
    box.exec();
}

}  // namespace platform
