#include "widgets/Localisation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace brisolt {

bool installTurkishTranslations(QCoreApplication& app)
{
    // Dates, sizes and numbers in Qt's own widgets (the file dialog's "13 Ara", "7,60 KiB") follow
    // the default locale, not the catalogue: Turkish too, whatever the system's language.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QStringList folders = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    for (const QString& folder : folders) {
        // Owned by the application object, so it lives as long as texts are looked up.
        auto* translator = new QTranslator(&app);
        if (translator->load(QStringLiteral("qtbase_tr"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

} // namespace brisolt
