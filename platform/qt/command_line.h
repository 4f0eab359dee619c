#pragma once
// The programs' command lines, read with Qt's parser (Russian help through Qt's own
// translations), and the raw bytes of a folder option: the parser hands values over as
// decoded text, which would spoil a folder name that is not UTF-8.

#include <QCommandLineParser>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The parser's options beyond --help and --version, added by each program.
using AddOptions = std::function<void(QCommandLineParser&)>;

// Answers --help and --version, and exits, before any window system is reached (so both
// work on a terminal without a display). Returns when neither was asked for.
void answerHelpAndVersion(int argc, char** argv, const QString& description,
                          const AddOptions& addOptions);

// Sets up `parser` (description, --help, --version, the program's options) and processes
// the running application's arguments: a wrong option prints the reason and exits.
void processCommandLine(QCommandLineParser& parser, const QString& description,
                        const AddOptions& addOptions);

// The bytes of the last `--name VALUE` or `--name=VALUE` of argv (before a lone "--").
std::optional<std::string> rawOptionValue(int argc, char** argv, std::string_view name);

// Prints `text` and a line end to the standard error, in the terminal's encoding.
void printError(const QString& text);

}  // namespace platform
