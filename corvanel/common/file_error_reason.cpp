#include "file_error_reason.h"

#include <cerrno>

namespace corvanel {

QString fileErrorReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return QStringLiteral("нет прав доступа или файл защищён от записи");
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return QStringLiteral("на диске нет свободного места");
        case EROFS:
            return QStringLiteral("диск доступен только для чтения");
        case ELOOP:
            return QStringLiteral("файл — символьная ссылка другого пользователя");
        case EISDIR:
            return QStringLiteral("на месте файла находится папка");
        case ENOENT:
            return QStringLiteral("файл или папка не найдены");
        case ENOTDIR:
            return QStringLiteral("часть пути не является папкой");
        case ENAMETOOLONG:
            return QStringLiteral("слишком длинное имя файла");
        case ETXTBSY:
        case EBUSY:
        case EWOULDBLOCK:
            return QStringLiteral("файл занят другой программой");
        case EINVAL:
            // What the platform layer reports for a device, pipe or socket in a file's place.
            return QStringLiteral("на месте файла находится не обычный файл");
        case EFBIG:
            return QStringLiteral("файл слишком велик");
        case EIO:
            return QStringLiteral("ошибка чтения или записи диска");
        case 0:
            return QStringLiteral("причина неизвестна");
        default:
            return QStringLiteral("системная ошибка %1").arg(error);
    }
}

}  // namespace corvanel
