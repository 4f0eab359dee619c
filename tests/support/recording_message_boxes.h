#pragma once
// A message box service for handler tests: records every box and returns at once, as if
// the user had pressed OK. An optional hook runs while the "box is open".

#include <QString>

#include <functional>
#include <vector>

#include "platform/qt/message_boxes.h"

namespace testsupport {

struct ShownMessage {
    QString title;
    QString text;
    platform::MessageIcon icon;
};

class RecordingMessageBoxes final : public platform::MessageBoxes {
public:
    void show(QWidget*, const QString& title, const QString& text,
              platform::MessageIcon icon) override {
        shown.push_back({title, text, icon});
        if (whileOpen) whileOpen(shown.back());
    }

    std::vector<ShownMessage> shown;
    std::function<void(const ShownMessage&)> whileOpen;
};

}  // namespace testsupport
