/*
 * Looks up Qt's own texts, with a second context to ask when the first has none, and loads them
 * from one of two folders.
 */
#include "qt_translations.h"

#include <QLibraryInfo>

#include <cstring>

QString QtTexts::translate(const char *context, const char *sourceText, const char *disambiguation,
                           int n) const {
    QString found = QTranslator::translate(context, sourceText, disambiguation, n);
    if (found.isEmpty() && context && std::strcmp(context, "QAbstractFileIconProvider") == 0)
        found = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
    return found;
}

bool LoadQtTranslations(QTranslator &translator, const QString &code,
                        const QString &languageFolder) {
    if (code == QLatin1String("en"))
        return false;
    // "ru" gives qtbase_ru, to which load() adds .qm; Qt's folder is tried only when the first
    // load fails.
    const QString name = QStringLiteral("qtbase_") + code;
    return translator.load(name, languageFolder) ||
           translator.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
