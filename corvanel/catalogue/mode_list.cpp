#include "mode_list.h"

#include <QMainWindow>

#include <cerrno>

#include "corvanel/catalogue/descriptions.h"
#include "corvanel/catalogue/mode_list_box.h"
#include "corvanel/catalogue/mode_list_file.h"
#include "corvanel/common/file_error_reason.h"
#include "corvanel/common/program_files.h"
#include "corvanel/common/program_messages.h"
#include "corvanel/common/services.h"
#include "platform/files.h"
#include "ui_Form1.h"

namespace corvanel {
namespace {

// The critical message of a missing required file, then the immediate end.
bool requireFile(const MainForm& form, Services& services, const char* name) {
    if (platform::findFile(programFile(services, name))) return true;
    showMessage(services, &form.window,
                QStringLiteral("Файл ''%1'' отсутствует!").arg(QString::fromLatin1(name)),
                platform::MessageIcon::Critical);
    services.programEnd.endNow();
    return false;
}

}  // namespace

bool startupLoadModeList(const MainForm& form, Services& services) {
    if (!requireFile(form, services, kModeList)) return false;
    if (!requireFile(form, services, kDescriptions)) return false;
    loadModeList(form, services, kCountPrefix);
    return true;
}

bool refreshModeList(const MainForm& form, Services& services, const QString& countPrefix) {
    if (!requireFile(form, services, kModeList)) return false;
    form.ui.List1->clear();
    loadModeList(form, services, countPrefix);
    return true;
}

void loadModeList(const MainForm& form, Services& services, const QString& countPrefix) {
    // One read serves both the count and the items; a file that vanished or cannot be read
    // after the existence test reads as empty, and the operator is told why.
    const auto bytes = platform::readFile(programFile(services, kModeList));
    if (!bytes) {
        const int error = errno;
        showMessage(services, &form.window,
                    QStringLiteral("Файл ''%1'' не удаётся прочитать: %2!")
                        .arg(QString::fromLatin1(kModeList), fileErrorReason(error)),
                    platform::MessageIcon::Critical);
    }
    QStringList lines =
        bytes ? decodeModeListLines(QByteArrayView(bytes->data(), bytes->size())) : QStringList();
    // A file of zero bytes has no header line to skip: it lists nothing and counts 0.
    const qsizetype modes = lines.isEmpty() ? 0 : lines.size() - 1;
    form.ui.Label4->setText(countPrefix + QString::number(modes));
    if (!lines.isEmpty()) lines.removeFirst();
    form.ui.List1->addItems(lines);
}

void showModeSelection(const MainForm& form, Services& services) {
    const int row = form.ui.List1->selectedRow();
    if (row < 0) return;
    const QString modeName = form.ui.List1->text(row);
    form.ui.Text3->setPlainText(readDescription(services, modeName, QStringLiteral("desc")));
    form.window.setWindowTitle(modeTitle(modeName));
}

QString selectedModeName(const MainForm& form) {
    const int row = form.ui.List1->selectedRow();
    return row < 0 ? QString() : form.ui.List1->text(row);
}

QString modeTitle(const QString& modeName) {
    return QStringLiteral("CORVANEL v4.3 - мод: ''%1''").arg(modeName);
}

}  // namespace corvanel
