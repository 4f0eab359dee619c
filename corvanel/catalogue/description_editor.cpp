#include "description_editor.h"

#include <QLineEdit>

#include <algorithm>

#include "corvanel/catalogue/descriptions.h"
#include "corvanel/common/field_text.h"
#include "corvanel/common/fixed_frame.h"
#include "corvanel/common/program_messages.h"
#include "corvanel/common/services.h"
#include "ui_Form2.h"

namespace corvanel {
namespace {

const QString kEditorTitle = QStringLiteral("Ваше описание к моду");

// A description is one line of description.ini (and a name one section header): a line
// break typed or pasted into either box becomes a blank at once, so the box shows what will
// be saved instead of losing the break silently on saving.
void keepOnOneLine(QLineEdit* box) {
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        if (!text.contains(u'\r') && !text.contains(u'\n')) return;
        QString oneLine = text;
        oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        oneLine.replace(u'\r', u' ');
        oneLine.replace(u'\n', u' ');
        const int cursor = box->cursorPosition() - static_cast<int>(text.size() - oneLine.size());
        box->setText(oneLine);
        box->setCursorPosition(std::max(cursor, 0));
    });
}

}  // namespace

DescriptionEditor::DescriptionEditor(Services& services, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::Form2>()), services_(services) {
    ui_->setupUi(this);
    setWindowFlags(fixedFrameFlags(FrameKind::Dialog));
    setFixedSize(size());
    keepOnOneLine(ui_->Text1);
    keepOnOneLine(ui_->Text2);
    connect(ui_->Text1, &QLineEdit::textChanged, this, [this] { updateEditorTitle(); });
    connect(ui_->Command1, &QPushButton::clicked, this, [this] { saveDescription(); });
}

DescriptionEditor::~DescriptionEditor() = default;

void DescriptionEditor::updateEditorTitle() {
    const QString name = ui_->Text1->text();
    setWindowTitle(name.isEmpty() ? kEditorTitle
                                  : QStringLiteral("%1 ''%2''").arg(kEditorTitle, name));
}

void DescriptionEditor::saveDescription() {
    const QString name = ui_->Text1->text();
    const QString description = ui_->Text2->text();
    if (name.isEmpty() || description.isEmpty()) {
        showMessage(services_, this, QStringLiteral("Заполните все поля перед сохранением!"),
                    platform::MessageIcon::Critical);
        return;
    }
    // A character the code page lacks would be saved as "?": refused, the input kept to mend.
    const struct {
        const QLineEdit* box;
        QString label;
    } fields[] = {{ui_->Text1, ui_->Label2->text()}, {ui_->Text2, ui_->Label3->text()}};
    for (const auto& field : fields) {
        if (const auto fault = fieldTextFault(field.box->text())) {
            QString fieldName = field.label;
            if (fieldName.endsWith(u':')) fieldName.chop(1);
            showMessage(services_, this, fieldTextRefusal(fieldName, *fault),
                        platform::MessageIcon::Warning);
            return;
        }
    }
    // A write that did not happen is said so, and the input stays for another try.
    if (!writeDescription(services_, name, QStringLiteral("desc"), description)) {
        showMessage(services_, this,
                    QStringLiteral("Не удалось сохранить описание к моду ''%1''!").arg(name),
                    platform::MessageIcon::Critical);
        return;
    }
    showMessage(services_, this,
                QStringLiteral("Описание к моду ''%1'' успешно сохранено!").arg(name),
                platform::MessageIcon::Information);
    accept();
}

void openDescriptionEditor(QWidget* parent, Services& services) {
    DescriptionEditor editor(services, parent);
    editor.exec();
}

}  // namespace corvanel
