#include "file_error_reason.h"

#include <cerrno>
#include <cstring>

namespace corvanel {

QString fileErrorReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return QStringLiteral("нет доступа: не хватает прав или файл защищён от записи");
        case ENOSPC:
        case EDQUOT:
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
        case EINVAL:
            return QStringLiteral("это не обычный файл");
        case EFBIG:
            return QStringLiteral("файл слишком велик");
        case EWOULDBLOCK:
            return QStringLiteral("файлы папки сейчас записывает другая программа");
        default:
            return QStringLiteral("ошибка %1 (%2)")
                .arg(error)
                .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

}  // namespace corvanel
