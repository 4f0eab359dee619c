/*
 * Wraps the platform layer's process calls for the folder's server program and turns its failure
 * codes into the ends of Russian warning sentences. serverProgram names the program that
 * startServer runs and that callers look up in the process list. The two reason functions map
 * either a problem found before starting or an errno from a failed start to text.
 */
#include "server_contract.h"

#include <cerrno>

#include "corvanel/common/program_files.h"
#include "corvanel/common/services.h"
#include "platform/files.h"

namespace corvanel {

std::filesystem::path serverProgram(const Services& services) {
    return platform::serverProgramOf(services.programFolder);
}

bool serverProgramPresent(const Services& services) {
    // Either build's file name makes the test true, whichever one serverProgram picks.
    return platform::findFile(programFile(services, kServerProgram)) ||
           platform::findFile(programFile(services, kLinuxServerProgram));
}

platform::StartedProgram startServer(Services& services) {
    return services.processes.startProgram(serverProgram(services), {}, services.programFolder,
                                           platform::WindowStyle::MinimizedNoActivate);
}

QString startProblemReason(platform::StartProblem problem) {
    switch (problem) {
        case platform::StartProblem::None:
            // No problem gives an empty text, matching the header's rule that nothing stands in
            // the way.
            return {};
        case platform::StartProblem::Missing:
            return QStringLiteral("программа отсутствует");
        case platform::StartProblem::NotAFile:
            return QStringLiteral("это не файл программы");
        case platform::StartProblem::NotExecutable:
            return QStringLiteral("у файла нет права на выполнение");
        case platform::StartProblem::UnknownFormat:
            return QStringLiteral("файл не является программой (нет строки интерпретатора \"#!\")");
        case platform::StartProblem::InterpreterMissing:
            return QStringLiteral("не найден интерпретатор, указанный в первой строке файла");
        case platform::StartProblem::WineMissing:
            return QStringLiteral("это программа Windows, а Wine (команда \"wine\") не установлен");
    }
    // A value outside the listed enumerators also ends here, with an empty text.
    return {};
}

QString startErrorReason(int error) {
    switch (error) {
        // Zero is no errno: the restart logic passes it when the process it started has already
        // ended while being watched.
        case 0:
            return QStringLiteral("сервер завершил работу сразу после запуска");
        case ENOENT:
            return QStringLiteral("программа или её интерпретатор не найдены");
        case EACCES:
        case EPERM:
            return QStringLiteral("нет права на запуск");
        case ENOEXEC:
            return QStringLiteral("файл не является программой");
        case ETXTBSY:
            return QStringLiteral("файл программы сейчас открыт для записи");
        case ENOMEM:
        case EAGAIN:
            return QStringLiteral("не хватает памяти или процессов");
        case ENOTDIR:
            return QStringLiteral("папка программы недоступна");
        default:
            // Any other errno is shown by its number after a generic phrase, so an unlisted
            // failure is still reported.
            return QStringLiteral("ошибка системы %1").arg(error);
    }
}

}  // namespace corvanel
