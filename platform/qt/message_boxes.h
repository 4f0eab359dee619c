#pragma once
// Message boxes as a service: modal, one OK button, a fixed text and an icon chosen by
// purpose, with the program's title; and a yes/no question before a step that cannot be
// taken back. Handlers reach them through this interface so that a
// test can record what was shown and answer at once.

#include <QString>

class QWidget;

namespace platform {

enum class MessageIcon { Information, Warning, Critical };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Returns when the user has dismissed the box.
    virtual void show(QWidget* parent, const QString& title, const QString& text,
                      MessageIcon icon) = 0;
    // A question with "Да" and "Нет", "Нет" preselected; true when the user said yes.
    virtual bool ask(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The real boxes. They run a nested event loop, so timers keep ticking while one is open.
class QtMessageBoxes final : public MessageBoxes {
public:
    void show(QWidget* parent, const QString& title, const QString& text,
              MessageIcon icon) override;
    bool ask(QWidget* parent, const QString& title, const QString& text) override;
};

}  // namespace platform
