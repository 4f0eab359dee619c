/*
 * Builds the about dialog and makes its Label3 act as a link through an event filter on Label2 and
 * Label3. A move over Label3 makes it bold, and a move over Label2 or the dialog's background
 * makes it regular again. A left-button release inside Label3 closes the box, sends the main
 * window to the tray and opens the address. showAboutBox runs the box modally as a local object
 * and does nothing when one already exists under the parent.
 */
#include "about_box.h"

#include <QMouseEvent>

#include "corvanel/common/fixed_frame.h"
#include "corvanel/common/services.h"
#include "corvanel/settings/settings_record.h"
#include "corvanel/shell/form_fonts.h"
#include "corvanel/shell/tray_icon.h"
#include "ui_Form3.h"

namespace corvanel {
namespace {

const QString kCreditLine = QStringLiteral("Разработка и поддержка: команда CORVANEL");

}  // namespace

const QString& programWebAddress() { return kDefaultSite; }

AboutBox::AboutBox(QWidget* parent, Services& services, MainWindowTray& tray)
    : QDialog(parent), ui_(std::make_unique<Ui::Form3>()), services_(services), tray_(tray) {
    ui_->setupUi(this);
    setWindowFlags(fixedFrameFlags(FrameKind::Dialog));
    applyAboutBoxFonts(*this, *ui_);
    if (parent != nullptr) setWindowIcon(parent->windowIcon());
    // Texts set when the box loads.
    ui_->Label2->setText(kCreditLine);
    ui_->Label3->setText(QStringLiteral("Сайт - ") + programWebAddress());
    // Without these filters, eventFilter would never see the labels' mouse events.
    ui_->Label2->installEventFilter(this);
    ui_->Label3->installEventFilter(this);
    connect(ui_->Command1, &QPushButton::clicked, this, &AboutBox::closeAboutBox);
}

AboutBox::~AboutBox() = default;

void AboutBox::closeAboutBox() { close(); }

void AboutBox::followWebLink() {
    // Closing comes first, so the modal exec in showAboutBox returns before the window goes to the
    // tray.
    close();
    tray_.minimizeToTray();
    services_.urlOpener.openUrl(programWebAddress());
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Label3 && event->type() == QEvent::MouseMove) {
        setLinkHovered(true);
        // Handled here: passed on, the move would reach the box's background.
        return true;
    }
    if (watched == ui_->Label3 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Released over the link that had the press: a click.
        if (mouse->button() == Qt::LeftButton &&
            ui_->Label3->rect().contains(mouse->position().toPoint())) {
            followWebLink();
            return true;
        }
    }
    // Not consumed, so Label2 still handles the move itself.
    if (watched == ui_->Label2 && event->type() == QEvent::MouseMove) setLinkHovered(false);
    return QDialog::eventFilter(watched, event);
}

void AboutBox::mouseMoveEvent(QMouseEvent* event) {
    setLinkHovered(false);
    QDialog::mouseMoveEvent(event);
}

void AboutBox::setLinkHovered(bool hovered) {
    QFont font = ui_->Label3->font();
    font.setBold(hovered);
    ui_->Label3->setFont(font);
}

void showAboutBox(QWidget* parent, Services& services, MainWindowTray& tray) {
    // findChild searches recursively, and a box built with this parent is its child while exec
    // runs.
    if (parent != nullptr && parent->findChild<AboutBox*>() != nullptr) return;
    AboutBox box(parent, services, tray);
    box.exec();
}

}  // namespace corvanel
