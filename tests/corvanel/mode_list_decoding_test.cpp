// The mode list's fast decoding of `mode.txt` gives what the code page codec and the line
// rule give on the whole text, for every byte value and every kind of line end.

#include <gtest/gtest.h>

#include <QByteArray>

#include "corvanel/catalogue/mode_list_file.h"
#include "platform/qt/ansi_codepage.h"

namespace {

QByteArray everyByteBetweenLineEnds() {
    QByteArray bytes;
    for (int byte = 0; byte < 256; ++byte) {
        bytes.append(static_cast<char>(byte));
        if (byte % 7 == 0) bytes.append("\r\n");
        if (byte % 11 == 0) bytes.append('\r');
    }
    return bytes;
}

TEST(ModeListDecodingTest, LinesAreThoseOfTheDecodedText) {
    const QByteArray cases[] = {
        "",
        "\r",
        "\r\n\r\n",
        "\n\r\n\n",
        "h\rdm\r\nrace",
        "h\ndm\n\nrace\n",
        "\n",
        "\xd1\xef\xe8\xf1\xee\xea\r\n\xe4\xe5\xec\xee\r\n\x98\xff\r",
        everyByteBetweenLineEnds(),
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(corvanel::decodeModeListLines(bytes),
                  corvanel::splitModeListLines(platform::fromAnsi(bytes)));
    }
}

}  // namespace
