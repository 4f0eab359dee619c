#include "mode_list.h"

#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <cerrno>

#include "corvanel/catalogue/descriptions.h"
#include "corvanel/catalogue/mode_list_box.h"
#include "corvanel/catalogue/mode_list_file.h"
#include "corvanel/common/file_error_reason.h"
#include "corvanel/common/main_form.h"
#include "corvanel/common/program_files.h"
#include "corvanel/common/program_messages.h"
#include "corvanel/common/services.h"
#include "platform/files.h"

namespace corvanel {
namespace {

// The critical message of a missing required file, then the immediate end.
bool requireFile(const MainForm& form, Services& services, const char* name) {
    if (platform::findFile(programFile(services, name))) return true;
    showMessage(services, &form.window(),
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
    form.modeList()->clear();
    loadModeList(form, services, countPrefix);
    return true;
}

void loadModeList(const MainForm& form, Services& services, const QString& countPrefix) {
    // One read serves both the count and the items; a file that vanished or cannot be read
    // after the existence test reads as empty, and the operator is told why.
    const auto bytes = platform::readFile(programFile(services, kModeList));
    if (!bytes) {
        const int error = errno;
        showMessage(services, &form.window(),
                    QStringLiteral("Файл ''%1'' не удаётся прочитать: %2!")
                        .arg(QString::fromLatin1(kModeList), fileErrorReason(error)),
                    platform::MessageIcon::Critical);
    }
    ModeNames lines =
        bytes ? decodeModeNames(QByteArrayView(bytes->data(), bytes->size())) : ModeNames();
    // A file of zero bytes has no header line to skip: it lists nothing and counts 0.
    const qsizetype modes = lines.isEmpty() ? 0 : lines.size() - 1;
    form.modeCountLabel()->setText(countPrefix + QString::number(modes));
    if (!lines.isEmpty()) lines.removeFirst();
    form.modeList()->addItems(lines);
}

void showModeSelection(const MainForm& form, Services& services) {
    if (form.modeList()->selectedRow() < 0) return;
    const QString modeName = form.selectedMode();
    form.descriptionView()->setPlainText(
        readDescription(services, modeName, QStringLiteral("desc")));
    form.window().setWindowTitle(modeTitle(modeName));
}

QString modeTitle(const QString& modeName) {
    return QStringLiteral("CORVANEL v4.3 - мод: ''%1''").arg(modeName);
}

}  // namespace corvanel
