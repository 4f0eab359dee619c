// The floor of the start-up benchmark: the least a Qt Widgets program with a menu and a
// text does to show a window of the main window's size: a menu bar with one menu and one
// label in the default font. (A window with no text at all would leave out the font
// system, which every program that shows a word loads.)

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("minimal window"));
    window.setFixedSize(658, 552);
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Файл"));
    menu->addAction(QStringLiteral("Выход"), &app, &QApplication::quit);
    window.setCentralWidget(new QLabel(QStringLiteral("Менеджер игровых модов SA-MP сервера")));
    window.show();
    return app.exec();
}
