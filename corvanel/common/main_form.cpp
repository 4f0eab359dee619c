/*
 * Maps the generated form's controls to the roles the rest of the program asks for. The
 * constructor builds the form on the window, then finds for each settings field the one control
 * whose "setting" property equals the field's value name, and keeps it in an array indexed by
 * Setting. Most accessors either read that array or return a fixed member of the generated form.
 * Reading and writing a field's text depends on the control's type: a line edit, a combo box or a
 * check box. The chosen install file is kept here and copied into three labels whenever it is set.
 */
#include "main_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include <stdexcept>

#include "corvanel/catalogue/mode_list_box.h"
#include "ui_Form1.h"

namespace corvanel {
namespace {

// The property by which a control of the form names the settings field it shows.
constexpr char kSettingProperty[] = "setting";

}  // namespace

// Each field is matched against every child of the central widget, so construction throws
// std::logic_error when two controls carry the same value name or when a field has none; once it
// returns, every slot of settingControls_ holds a control, and settingControl and its callers rely
// on that without a null check.
MainForm::MainForm(QMainWindow& window) : window_(window), ui_(std::make_unique<Ui::Form1>()) {
    ui_->setupUi(&window);
    for (const SettingsField& field : kSettingsFields) {
        const QString valueName = qstring(field.valueName);
        // A reference into the array, so assigning control fills the field's slot directly; slots
        // start as nullptr from the member's value initialisation.
        QWidget*& control = settingControls_[static_cast<std::size_t>(field.setting)];
        for (QWidget* candidate : ui_->centralwidget->findChildren<QWidget*>()) {
            if (candidate->property(kSettingProperty).toString() != valueName) continue;
            if (control != nullptr) throw std::logic_error("two controls show one setting");
            control = candidate;
        }
        if (control == nullptr) throw std::logic_error("a setting has no control on the form");
    }
}

MainForm::~MainForm() = default;

QWidget* MainForm::formArea() const { return ui_->centralwidget; }

// ShowServerState, Help and About exist only in the menu, so they give nullptr; the final return
// covers a value outside the enumeration.
QPushButton* MainForm::button(MainCommand command) const {
    switch (command) {
        case MainCommand::RefreshList:
            return ui_->Command1;
        case MainCommand::Apply:
            return ui_->Command2;
        case MainCommand::MinimizeToTray:
            return ui_->Command3;
        case MainCommand::ChooseModeFile:
            return ui_->Command6;
        case MainCommand::InstallMode:
            return ui_->Command7;
        case MainCommand::EditDescription:
            return ui_->Command8;
        case MainCommand::Exit:
            return ui_->Command9;
        case MainCommand::ShowServerState:
        case MainCommand::Help:
        case MainCommand::About:
            return nullptr;
    }
    return nullptr;
}

// Every command has a menu action, so nullptr comes only from a value outside the enumeration.
QAction* MainForm::menuCommand(MainCommand command) const {
    switch (command) {
        case MainCommand::RefreshList:
            return ui_->update_list;
        case MainCommand::Apply:
            return ui_->mode_select;
        case MainCommand::MinimizeToTray:
            return ui_->min_to_tray;
        case MainCommand::ChooseModeFile:
            return ui_->open_amx;
        case MainCommand::InstallMode:
            return ui_->mode_install;
        case MainCommand::EditDescription:
            return ui_->your_desc;
        case MainCommand::Exit:
            return ui_->exit_program;
        case MainCommand::ShowServerState:
            return ui_->server_state;
        case MainCommand::Help:
            return ui_->menu_help;
        case MainCommand::About:
            return ui_->menu_about;
    }
    return nullptr;
}

QWidget* MainForm::settingControl(Setting setting) const {
    return settingControls_[static_cast<std::size_t>(setting)];
}

// qobject_cast gives nullptr when the field's control is the combo box or the check box, which
// lets callers tell text fields apart.
QLineEdit* MainForm::settingBox(Setting setting) const {
    return qobject_cast<QLineEdit*>(settingControl(setting));
}

QComboBox* MainForm::connectionTypeBox() const {
    return qobject_cast<QComboBox*>(settingControl(Setting::Connection));
}

QCheckBox* MainForm::startOptionBox() const {
    return qobject_cast<QCheckBox*>(settingControl(Setting::StartOption));
}

// Searched again on each call among the form's labels for one whose buddy is the field's control;
// the first match wins.
QLabel* MainForm::settingCaption(Setting setting) const {
    for (QLabel* label : ui_->centralwidget->findChildren<QLabel*>()) {
        if (label->buddy() == settingControl(setting)) return label;
    }
    return nullptr;
}

QString MainForm::settingName(Setting setting) const {
    return settingControl(setting)->accessibleName();
}

// Tries the text box first, then the combo box; any other control is taken to be the check box, so
// Connection gives the combo's shown text and StartOption gives "1" or "0".
QString MainForm::settingText(Setting setting) const {
    QWidget* control = settingControl(setting);
    if (auto* box = qobject_cast<QLineEdit*>(control)) return box->text();
    if (auto* choice = qobject_cast<QComboBox*>(control)) return choice->currentText();
    // Greyed counts as not ticked.
    const auto* check = qobject_cast<QCheckBox*>(control);
    return check->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
}

void MainForm::setSettingText(Setting setting, const QString& text) {
    QWidget* control = settingControl(setting);
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        box->setText(text);
        box->setCursorPosition(0);  // a long text shows its beginning
    } else if (auto* choice = qobject_cast<QComboBox*>(control)) {
        // Sets the combo box's edit text rather than selecting an item from its list.
        choice->setEditText(text);
    } else {
        // Any text other than exactly "0" ticks the box, so "1" and "2" both tick it.
        qobject_cast<QCheckBox*>(control)->setChecked(text != QStringLiteral("0"));
    }
}

ModeListBox* MainForm::modeList() const { return ui_->List1; }

QLabel* MainForm::modeCountLabel() const { return ui_->Label4; }

QPlainTextEdit* MainForm::descriptionView() const { return ui_->Text3; }

// A negative row from the list means nothing is selected.
QString MainForm::selectedMode() const {
    const int row = ui_->List1->selectedRow();
    return row < 0 ? QString() : ui_->List1->text(row);
}

QGroupBox* MainForm::installGroup() const { return ui_->Frame1; }

// Passing std::nullopt clears both the stored choice and the three labels.
void MainForm::setChosenModeFile(std::optional<ChosenModeFile> chosen) {
    chosen_ = std::move(chosen);
    // The form's hidden labels show the choice too, as they always have.
    ui_->Label11->setText(chosen_ ? chosen_->path : QString());
    ui_->File2->setText(chosen_ ? chosen_->fileName : QString());
    ui_->Label12->setText(chosen_ ? chosen_->modeName : QString());
}

QLabel* MainForm::instructionLabel() const { return ui_->Label1; }

QLabel* MainForm::listHeading() const { return ui_->Label7; }

QLabel* MainForm::descriptionHeading() const { return ui_->Label8; }

QLabel* MainForm::footerLabel() const { return ui_->Label6; }

QLabel* MainForm::footerShadow() const { return ui_->Label9; }

// Both labels get the same text so the shadow beneath the footer matches it.
void MainForm::setFooterLine(const QString& text) {
    ui_->Label6->setText(text);
    ui_->Label9->setText(text);
}

}  // namespace corvanel
