/*
 * Maps an errno value to the Russian phrase that the program's file messages insert as the reason
 * for a failure.
 */
#include "file_error_reason.h"

#include <cerrno>

namespace corvanel {

QString fileErrorReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return QStringLiteral("нет доступа: не хватает прав или файл защищён от записи");
        case ENOSPC:
#ifdef EDQUOT
        // Guarded because EDQUOT is not defined on every platform; where it exists, an exceeded
        // quota reads like a full disk.
        case EDQUOT:
#endif
            return QStringLiteral("нет места на диске");
        case EROFS:
            return QStringLiteral("диск доступен только для чтения");
        case ELOOP:
            return QStringLiteral("файл является символической ссылкой другого пользователя");
        case EISDIR:
            return QStringLiteral("на месте файла находится папка");
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("файл или папка не найдены");
        case ENAMETOOLONG:
            return QStringLiteral("слишком длинное имя файла");
        case ETXTBSY:
        case EBUSY:
            return QStringLiteral("файл занят другой программой");
        case EWOULDBLOCK:
            // Another writer holds the program folder's write lock.
            return QStringLiteral("файлы папки сейчас записывает другая программа");
        case EINVAL:
            // What the platform layer reports for a device, pipe or socket in a file's place.
            return QStringLiteral("это не обычный файл");
        case EFBIG:
            return QStringLiteral("файл слишком велик");
        case EIO:
            return QStringLiteral("ошибка чтения или записи диска");
        // Zero means that no error number was recorded for the failed step.
        case 0:
            return QStringLiteral("причина неизвестна");
        default:
            // Any other value is shown by its number, so an unmapped error still leaves something
            // to look up.
            return QStringLiteral("системная ошибка %1").arg(error);
    }
}

}  // namespace corvanel
