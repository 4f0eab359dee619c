#pragma once
// The description editor: the operator types a mode name and a description of their own and
// saves it into description.ini. Nothing is passed in: it always opens empty.

#include <QDialog>

#include <memory>

namespace Ui {
class Form2;
}

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvanel {

struct Services;

class DescriptionEditor final : public QDialog {
    Q_OBJECT
public:
    DescriptionEditor(Services& services, QWidget* parent);
    ~DescriptionEditor() override;

    // The mode name box (`Text1`): the section the description is saved under.
    QLineEdit* modeNameBox() const;
    // The description box (`Text2`): the one line saved as the mode's description.
    QLineEdit* descriptionBox() const;
    // The save button (`Command1`).
    QPushButton* saveButton() const;
    // The request to fill every field (`Label1`) and the captions of the mode name box
    // (`Label2`) and the description box (`Label3`).
    QLabel* promptLabel() const;
    QLabel* modeNameCaption() const;
    QLabel* descriptionCaption() const;

private:
    // Every change of the mode name: the title names the mode being described.
    void updateEditorTitle();
    // The save button: both fields must be filled; on success the editor closes.
    void saveDescription();

    std::unique_ptr<Ui::Form2> ui_;
    Services& services_;
};

// The main window's own-description button and its twin in the mode menu: a new, empty
// editor, shown modally; returns when it is closed.
void openDescriptionEditor(QWidget* parent, Services& services);

}  // namespace corvanel
