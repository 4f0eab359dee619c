#include "description_editor.h"

#include "corvanel/catalogue/descriptions.h"
#include "corvanel/common/program_messages.h"
#include "corvanel/common/services.h"
#include "ui_Form2.h"

namespace corvanel {
namespace {

const QString kEditorTitle = QStringLiteral("Ваше описание к моду");

}  // namespace

DescriptionEditor::DescriptionEditor(Services& services, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::Form2>()), services_(services) {
    ui_->setupUi(this);
    setFixedSize(size());
    connect(ui_->Text1, &QLineEdit::textChanged, this, [this] { update_editor_title(); });
    connect(ui_->Command1, &QPushButton::clicked, this, [this] { save_description(); });
}

DescriptionEditor::~DescriptionEditor() = default;

void DescriptionEditor::update_editor_title() {
    const QString name = ui_->Text1->text();
    setWindowTitle(name.isEmpty() ? kEditorTitle
                                  : QStringLiteral("%1 ''%2''").arg(kEditorTitle, name));
}

void DescriptionEditor::save_description() {
    const QString name = ui_->Text1->text();
    const QString description = ui_->Text2->text();
    if (name.isEmpty() || description.isEmpty()) {
        showMessage(services_, this, QStringLiteral("Заполните все поля перед сохранением!"),
                    platform::MessageIcon::Critical);
        return;
    }
    // A write that did not happen is said so, and the input stays for another try.
    if (!write_description(services_, name, QStringLiteral("desc"), description)) {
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

void open_description_editor(QWidget* parent, Services& services) {
    DescriptionEditor editor(services, parent);
    editor.exec();
}

}  // namespace corvanel
