/*
 * Both boxes are built on the stack for each call and run modally through exec, so a call returns
 * only once the box is closed. The title and text also serve as the accessible name and
 * description. ask relabels the standard Yes and No buttons in Russian.
 */
#include "message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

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

bool QtMessageBoxes::ask(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // With No as the default, pressing Enter alone does not confirm the step.
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setAccessibleName(title);
    box.setAccessibleDescription(text);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace platform
