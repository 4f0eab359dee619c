/*
 * The constructor loads Qt's Russian catalogue from the installed translations path and installs
 * it; the destructor removes it only when both steps succeeded.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace platform {

QtRussianTranslations::QtRussianTranslations() {
    loaded_ = translator_.load(QStringLiteral("qtbase_ru"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
              QCoreApplication::installTranslator(&translator_);
}

QtRussianTranslations::~QtRussianTranslations() {
    if (loaded_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace platform
