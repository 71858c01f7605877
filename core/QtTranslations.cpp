#include "core/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

#include "core/AppLog.h"

bool LoadQtTranslations(const std::string &Folder) {
    const QString folder = Folder.empty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                          : QString::fromStdString(Folder);
    auto translator = std::make_unique<QTranslator>();
    // "qt_ru" names the base module's catalogue and those of the other modules together.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), "qt", "_", folder)) {
        AppLog().LogW("Qt's Russian texts were not found in " + folder.toStdString() +
                      "; the standard dialogs speak English.");
        return false;
    }
    // The application owns the translator, so it lives as long as the texts are used.
    translator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator.release());
    return true;
}
