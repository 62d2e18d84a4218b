/*
 * Makes German the default locale and installs Qt's German qtbase translation, owned by the
 * application.
 */
#include "germantexts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace germantexts {

bool install(QApplication &application)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // The calendar's month and day names follow the default locale.
    QLocale::setDefault(german);
    auto translator = std::make_unique<QTranslator>();
    // Tries names like qtbase_de_DE.qm, then qtbase_de.qm; when none loads, the default locale
    // stays German.
    if (!translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator->setParent(&application);
    return QCoreApplication::installTranslator(translator.release());
}

} // namespace germantexts
