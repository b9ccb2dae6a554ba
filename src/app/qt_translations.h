#pragma once

// Qt's own texts (the buttons of its boxes, its file dialogs) in the language chosen by the
// settings: Qt's base translations, qtbase_<code>.qm.

#include <QString>
#include <QTranslator>

// Qt's base translations, with the texts Qt moved to a class of another name looked up where the
// translations still keep them: the file dialog's "Folder" (asked for by the file icon provider,
// translated under the file dialog).
class QtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
};

// Loads Qt's base translations of the language `code` ("ru") into `translator`: the file beside
// the language files (`languageFolder`, ending with a separator) when one lies there, so that a
// copied program folder can bring its own, else the one in Qt's translations folder (on Debian
// from qt6-translations-l10n). False when the language is English, Qt's own, or no file is found;
// Qt's texts then stay English.
bool LoadQtTranslations(QTranslator &translator, const QString &code,
                        const QString &languageFolder);
