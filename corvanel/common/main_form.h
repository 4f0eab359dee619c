#pragma once
// What the handlers of the main window act on: its generated controls and the window.

class QMainWindow;

namespace Ui {
class Form1;
}

namespace corvanel {

struct MainForm {
    Ui::Form1& ui;
    QMainWindow& window;
};

}  // namespace corvanel
