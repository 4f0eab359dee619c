// Kestra Manager: the clan administrator's console. Each button writes one command for the
// game mode into admcmd.acf in the working folder.
#include <QApplication>

#include "kestradesk/console_window.h"
#include "platform/qt/message_boxes.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    platform::QtMessageBoxes boxes;
    kestradesk::ConsoleWindow window(boxes);
    window.show();
    return app.exec();
}
