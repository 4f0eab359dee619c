/*
 * Reads the programs' command lines in two passes. answerHelpAndVersion first builds a throwaway
 * core application and parser, exits on --help or --version, and otherwise returns.
 * processCommandLine then sets up the real application's parser the same way, through setUp, and
 * lets Qt reject wrong options. rawOptionValue scans argv directly for byte-exact values, and
 * printError writes to the standard error.
 */
#include "command_line.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qt/qt_translations.h"

namespace platform {
namespace {

void setUp(QCommandLineParser& parser, const QString& description, const AddOptions& addOptions) {
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    if (addOptions) addOptions(parser);
}

}  // namespace

void answerHelpAndVersion(int argc, char** argv, const QString& description,
                          const AddOptions& addOptions) {
    if (argc < 2) return;  // the usual start, from a menu or a link: nothing to answer
    int count = argc;
    // QCoreApplication keeps a reference to its argument count, so it gets a local copy declared
    // before it and thus alive for its whole lifetime.
    QCoreApplication app(count, argv);
    // Made after app so the translator has a running application to join, and destroyed before
    // app, which removes it first.
    const QtRussianTranslations translations;
    QCommandLineParser parser;
    setUp(parser, description, addOptions);
    // Qt's own options (-platform, -style, ...) are not known here; errors wait for the real
    // application, which has taken those away.
    parser.parse(QCoreApplication::arguments());
    // showHelp(0) and showVersion both exit the process, so neither returns here.
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
}

void processCommandLine(QCommandLineParser& parser, const QString& description,
                        const AddOptions& addOptions) {
    setUp(parser, description, addOptions);
    parser.process(QCoreApplication::arguments());
}

std::optional<std::string> rawOptionValue(int argc, char** argv, std::string_view name) {
    std::optional<std::string> value;
    const std::string flag = "--" + std::string(name);
    // The last match wins: for "--dir a --dir=b" the result is "b", and a bare "--dir" as the
    // final argument keeps any earlier value.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--") break;
        if (argument == flag) {
            if (i + 1 < argc) value = std::string(argv[++i]);
        } else if (argument.size() > flag.size() && argument.substr(0, flag.size()) == flag &&
                   argument[flag.size()] == '=') {
            value = std::string(argument.substr(flag.size() + 1));
        }
    }
    return value;
}

void printError(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

}  // namespace platform
