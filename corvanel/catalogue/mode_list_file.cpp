#include "mode_list_file.h"

namespace corvanel {

QStringList splitModeListLines(const QString& text) {
    QStringList lines;
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        const qsizetype end = text.indexOf(QLatin1Char('\r'), start);
        if (end < 0) {
            lines.append(text.mid(start));
            break;
        }
        lines.append(text.mid(start, end - start));
        start = end + 1;
        if (start < size && text[start] == QLatin1Char('\n')) ++start;
    }
    return lines;
}

QString modeListRecord(const QString& modeName) {
    return QLatin1Char('\r') + modeName + QStringLiteral("\r\n");
}

}  // namespace corvanel
