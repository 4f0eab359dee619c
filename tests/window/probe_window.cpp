// A tiny Qt window that the harness self-check drives: it proves that keys,
// Cyrillic typing, clicks, the accessibility bus and the tray work for a real Qt
// program under the test desktop. "Сохранить" writes the field and the check
// box state to the file named by the first argument (UTF-8) and quits.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString outputPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Пробное окно"));
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* field = new QLineEdit(central);
    field->setAccessibleName(QStringLiteral("Поле ввода"));
    auto* flag = new QCheckBox(QStringLiteral("Флажок"), central);
    auto* save = new QPushButton(QStringLiteral("Сохранить"), central);
    layout->addWidget(field);
    layout->addWidget(flag);
    layout->addWidget(save);
    window.setCentralWidget(central);

    QObject::connect(save, &QPushButton::clicked, &app, [&] {
        QFile file(outputPath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(field->text().toUtf8() + '\n' +
                       (flag->isChecked() ? "checked" : "unchecked") + '\n');
        }
        app.quit();
    });

    QSystemTrayIcon tray;
    QMenu trayMenu;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::darkGreen);
        tray.setIcon(QIcon(pixmap));
        tray.setToolTip(QStringLiteral("Проба в трее"));
        trayMenu.addAction(QStringLiteral("Выход"), &app, &QApplication::quit);
        tray.setContextMenu(&trayMenu);
        tray.show();
    }

    window.resize(320, 160);
    window.show();
    return app.exec();
}
