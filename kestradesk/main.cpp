// Kestra Manager: the clan administrator's console. Each button writes one command for the
// game mode into admcmd.acf in the working folder (the folder given with --folder, or the
// folder the console was started in).
#include <QApplication>
#include <QFile>

#include <unistd.h>

#include "kestradesk/console_window.h"
#include "kestradesk/player_completion.h"
#include "platform/qt/command_line.h"
#include "platform/qt/message_boxes.h"
#include "platform/qt/qt_translations.h"

namespace {

const QString kDescription = QStringLiteral(
    "Консоль администратора клана: команды над игроками (кик, бан, ...) для игрового мода "
    "через файл admcmd.acf.");

void addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption(
        QStringLiteral("folder"),
        QStringLiteral("Папка, в которую записывается admcmd.acf (по умолчанию текущая)."),
        QStringLiteral("папка")));
    // The game server whose players the id box offers.
    parser.addOption(QCommandLineOption(
        QStringLiteral("server"),
        QStringLiteral("Игровой сервер, чьих игроков предлагать в поле ID (по умолчанию "
                       "127.0.0.1:7777)."),
        QStringLiteral("адрес:порт")));
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("kestradesk"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3a"));
    platform::answerHelpAndVersion(argc, argv, kDescription, addOptions);
    const auto folder = platform::rawOptionValue(argc, argv, "folder");

    QApplication app(argc, argv);
    const platform::QtRussianTranslations translations;
    QCommandLineParser parser;
    platform::processCommandLine(parser, kDescription, addOptions);
    // The command file is opened by its bare name: the folder becomes the working folder.
    if (folder && ::chdir(folder->c_str()) != 0) {
        platform::printError(QStringLiteral("kestradesk: папка «%1» не найдена или недоступна.")
                                 .arg(QFile::decodeName(QByteArray::fromStdString(*folder))));
        return 2;
    }

    platform::query::Endpoint server;
    if (parser.isSet(QStringLiteral("server"))) {
        const QString given = parser.value(QStringLiteral("server"));
        const auto parsed = kestradesk::parseServerAddress(given);
        if (!parsed) {
            platform::printError(
                QStringLiteral("kestradesk: неверный адрес сервера «%1»: нужен IPv4-адрес или "
                               "localhost и порт, например 127.0.0.1:7777.")
                    .arg(given));
            return 2;
        }
        server = *parsed;
    }

    platform::QtMessageBoxes boxes;
    kestradesk::ConsoleWindow window(boxes, server);
    window.show();
    return app.exec();
}
