// Kestra Manager: the clan administrator's console. Each button writes one command for the
// game mode into admcmd.acf in the working folder.
#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

#include "kestradesk/console_window.h"
#include "kestradesk/player_completion.h"
#include "platform/qt/message_boxes.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;

    // The game server whose players the id box offers.
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QStringLiteral("Игровой сервер, чьих игроков предлагать в поле ID (по умолчанию "
                       "127.0.0.1:7777)."),
        QStringLiteral("адрес:порт"));
    parser.addOption(serverOption);

    parser.process(app);

    platform::query::Endpoint server;
    if (parser.isSet(serverOption)) {
        const auto given = kestradesk::parseServerAddress(parser.value(serverOption));
        if (!given) {
            std::fprintf(stderr, "%s\n",
                         QStringLiteral("kestradesk: неверный адрес сервера «%1»: нужен "
                                        "IPv4-адрес или localhost и порт, например "
                                        "127.0.0.1:7777")
                             .arg(parser.value(serverOption))
                             .toLocal8Bit()
                             .constData());
            return 2;
        }
        server = *given;
    }

    platform::QtMessageBoxes boxes;
    kestradesk::ConsoleWindow window(boxes, server);
    window.show();
    return app.exec();
}
