#pragma once
// The description editor Form2: the operator types a mode name and a description of their
// own and saves it into description.ini. Nothing is passed in: it always opens empty.

#include <QDialog>

#include <memory>

namespace Ui {
class Form2;
}

namespace corvanel {

struct Services;

class DescriptionEditor final : public QDialog {
    Q_OBJECT
public:
    DescriptionEditor(Services& services, QWidget* parent);
    ~DescriptionEditor() override;

    Ui::Form2& ui() { return *ui_; }

private:
    // Every change of Text1: the title names the mode being described.
    void updateEditorTitle();
    // Command1: both fields must be filled; on success the editor closes.
    void saveDescription();

    std::unique_ptr<Ui::Form2> ui_;
    Services& services_;
};

// Command8 and the menu's your_desc: a new, empty editor, shown modally; returns when it is
// closed.
void openDescriptionEditor(QWidget* parent, Services& services);

}  // namespace corvanel
