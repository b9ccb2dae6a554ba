#pragma once

// Qt's own texts (the buttons of its boxes, its file dialogs) in the language chosen by the
// settings: Qt's base translations, qtbase_<code>.qm.

#include <QString>

class QTranslator;

// Loads Qt's base translations of the language `code` ("ru") into `translator`: the file beside
// the language files (`languageFolder`, ending with a separator) when one lies there, so that a
// copied program folder can bring its own, else the one in Qt's translations folder (on Debian
// from qt6-translations-l10n). False when the language is English, Qt's own, or no file is found;
// Qt's texts then stay English.
bool LoadQtTranslations(QTranslator &translator, const QString &code,
                        const QString &languageFolder);
