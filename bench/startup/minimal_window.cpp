// The floor of the start-up benchmark: the least a Qt Widgets program does to show a window
// of the main window's size, with nothing in it.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("minimal window"));
    window.setFixedSize(658, 552);
    window.show();
    return app.exec();
}
