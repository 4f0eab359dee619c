// The reasons the programs give for a failed file operation: one wording per cause the
// platform layer reports, and the system's code for any other.

#include <gtest/gtest.h>

#include <QString>

#include <cerrno>

#include "corvanel/common/file_error_reason.h"

namespace {

TEST(FileErrorReason, EachCauseHasItsWordsAndAnyOtherItsCode) {
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {EACCES, "нет доступа: не хватает прав или файл защищён от записи"},
        {EPERM, "нет доступа: не хватает прав или файл защищён от записи"},
        {ENOSPC, "нет места на диске"},
        {EROFS, "диск доступен только для чтения"},
        {ELOOP, "файл является символической ссылкой другого пользователя"},
        {EISDIR, "на месте файла находится папка"},
        {ENOENT, "файл или папка не найдены"},
        {EWOULDBLOCK, "файлы папки сейчас записывает другая программа"},
        {EINVAL, "это не обычный файл"},
        {0, "причина неизвестна"},
        {EPROTO, "системная ошибка 71"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(corvanel::fileErrorReason(c.error).toStdString(), c.reason) << c.error;
    }
}

}  // namespace
