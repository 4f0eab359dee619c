#pragma once
// A message box service for handler tests: records every box and returns at once, as if
// the user had pressed OK (a question gets `answer`). An optional hook runs while the "box is
// open".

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
    bool ask(QWidget*, const QString& title, const QString& text) override {
        asked.push_back({title, text, platform::MessageIcon::Warning});
        return answer;
    }

    std::vector<ShownMessage> shown;
    std::function<void(const ShownMessage&)> whileOpen;
    // Questions asked (their icon is not part of the question), and the answer given.
    std::vector<ShownMessage> asked;
    bool answer = true;
};

}  // namespace testsupport
