#pragma once
// The frame of a window whose size is fixed: a title, the system menu, a close button and,
// for a main window, a minimise button, but no maximise button (it could do nothing). Both
// programs' windows use it.

#include <Qt>

namespace corvanel {

enum class FrameKind { MainWindow, Dialog };

inline Qt::WindowFlags fixedFrameFlags(FrameKind kind) {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (kind == FrameKind::MainWindow) {
        flags |= Qt::Window | Qt::WindowMinimizeButtonHint;
    } else {
        flags |= Qt::Dialog;
    }
    return flags;
}

}  // namespace corvanel
