#pragma once
// The main window's form, as the handlers of every subsystem see it: its controls by what
// they are for (the server settings by their field, the mode list, the commands), and the
// file chosen for installing. Only this class knows the form's own control names.

#include <QString>

#include <array>
#include <memory>
#include <optional>

#include "corvanel/settings/settings_record.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace Ui {
class Form1;
}

namespace corvanel {

class ModeListBox;

// The commands of the main window. Most are there twice, as a button and in the menu.
enum class MainCommand {
    RefreshList,
    EditDescription,
    ChooseModeFile,
    InstallMode,
    Apply,
    ShowServerState,
    MinimizeToTray,
    Exit,
    Help,
    About,
};

// Which of a command's two controls ran it.
enum class CommandSource { Button, Menu };

// An .amx file chosen for installing: its path, its file name part and the mode name it gives.
struct ChosenModeFile {
    QString path;
    QString fileName;
    QString modeName;
};

class MainForm {
public:
    // Builds the form's controls on `window`.
    explicit MainForm(QMainWindow& window);
    ~MainForm();
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    QMainWindow& window() const { return window_; }
    // The area below the menu bar that holds every control.
    QWidget* formArea() const;

    // A command's button, or its menu command; nullptr where it has none.
    QPushButton* button(MainCommand command) const;
    QAction* menuCommand(MainCommand command) const;

    // The server settings.
    QWidget* settingControl(Setting setting) const;
    // The box of a field shown in a text box; nullptr for the others.
    QLineEdit* settingBox(Setting setting) const;
    QComboBox* connectionTypeBox() const;
    QCheckBox* startOptionBox() const;
    // The label that names a field's control; nullptr where the control names itself.
    QLabel* settingCaption(Setting setting) const;
    // The field's name as the form shows it to the operator and to screen readers.
    QString settingName(Setting setting) const;
    // The field's text: a box's text, the connection type shown, "1" or "0" for the start
    // option.
    QString settingText(Setting setting) const;
    // Shows `text` in a text box from its beginning, or as the connection type.
    void setSettingText(Setting setting, const QString& text);

    // The mode catalogue.
    ModeListBox* modeList() const;
    QLabel* modeCountLabel() const;
    QPlainTextEdit* descriptionView() const;
    // The selected mode's name; empty when none is selected.
    QString selectedMode() const;

    // Installing: the group of its two buttons, and the file chosen for it.
    QGroupBox* installGroup() const;
    const std::optional<ChosenModeFile>& chosenModeFile() const { return chosen_; }
    void setChosenModeFile(std::optional<ChosenModeFile> chosen);

    // The captions: the instruction above the list, the headings of the list and of the
    // description, and the footer line with its shadow beneath it.
    QLabel* instructionLabel() const;
    QLabel* listHeading() const;
    QLabel* descriptionHeading() const;
    QLabel* footerLabel() const;
    QLabel* footerShadow() const;
    void setFooterLine(const QString& text);

private:
    QMainWindow& window_;
    std::unique_ptr<Ui::Form1> ui_;
    std::array<QWidget*, kSettingCount> settingControls_{};
    std::optional<ChosenModeFile> chosen_;
};

}  // namespace corvanel
