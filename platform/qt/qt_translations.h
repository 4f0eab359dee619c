#pragma once
// Qt's own texts in Russian (the file dialog, standard buttons, the command-line help), from
// the system's Qt translations. Both programs speak Russian whatever the desktop's locale.

#include <QTranslator>

namespace platform {

class QtRussianTranslations {
public:
    // Installs the translation into the running application. Without the file (the
    // translations package not installed) Qt keeps its English texts and the program runs on.
    QtRussianTranslations();
    ~QtRussianTranslations();
    QtRussianTranslations(const QtRussianTranslations&) = delete;
    QtRussianTranslations& operator=(const QtRussianTranslations&) = delete;

    bool loaded() const { return loaded_; }

private:
    QTranslator translator_;
    bool loaded_ = false;
};

}  // namespace platform
