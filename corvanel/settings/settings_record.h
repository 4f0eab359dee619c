#pragma once
// The Settings record: the server settings held by the main window's controls and stored
// between runs under these value names in the settings key.

#include <QString>

#include <array>

class QLineEdit;

namespace Ui {
class Form1;
}

namespace corvanel {

inline const QString kDefaultSite = QStringLiteral("http://corvanel.example.org");
inline const QString kLocalNetwork = QStringLiteral("Локальная сеть");
inline const QString kInternet = QStringLiteral("Интернет");

// The start option `chk1` (check box `Check1`) and the connection type `connection`
// (`Combo1`); the other eleven fields are text boxes.
inline const QString kStartOptionValue = QStringLiteral("chk1");
inline const QString kConnectionValue = QStringLiteral("connection");
inline const QString kInstallPathValue = QStringLiteral("InstallPath");

struct TextField {
    QString valueName;
    QLineEdit* Ui::Form1::*edit;
    QString defaultText;
};

// The eleven text fields in the order in which the OK command stores them.
const std::array<TextField, 11>& textFields();

const TextField& textField(const QString& valueName);

}  // namespace corvanel
