#include "qt_translations.h"

#include <QLibraryInfo>
#include <QTranslator>

bool LoadQtTranslations(QTranslator &translator, const QString &code,
                        const QString &languageFolder) {
    if (code == QLatin1String("en"))
        return false;
    const QString name = QStringLiteral("qtbase_") + code;
    return translator.load(name, languageFolder) ||
           translator.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
