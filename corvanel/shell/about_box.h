#pragma once
// The about box Form3 "Информация" (F4): the program's name, a credit line and the web
// link that closes the box, sends the main window to the tray and opens the program's page.

#include <QDialog>
#include <QString>

#include <memory>

class QWidget;

namespace Ui {
class Form3;
}

namespace corvanel {

struct Services;
class MainWindowTray;

// The program's page: the address the clan site field also starts with.
const QString& programWebAddress();

class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(QWidget* parent, Services& services, MainWindowTray& tray);
    ~AboutBox() override;

    Ui::Form3& ui() { return *ui_; }

    // Command1 "OK".
    void closeAboutBox();
    // A click on the link Label3: the box closes, the main window goes to the tray, then
    // the page opens in the user's browser.
    void followWebLink();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The pointer over the box's own background.
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The link is bold from a move over it until a move over the background or the
    // credit line.
    void setLinkHovered(bool hovered);

    std::unique_ptr<Ui::Form3> ui_;
    Services& services_;
    MainWindowTray& tray_;
};

// Menu command menu_about (F4): the box, modal over the main window; a second one is not
// opened while one is open.
void showAboutBox(QWidget* parent, Services& services, MainWindowTray& tray);

}  // namespace corvanel
