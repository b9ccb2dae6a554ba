/*
 * Builds the About text from its parts.
 */
#include "about_text.h"

#include "files/language_texts.h"
#include "start_options.h"

QString AboutText(const LanguageTexts &texts, const QString &exeDir) {
    return QStringLiteral("KESTA-9 UC " KESTA_VERSION "\n\n%1\n\n%2\n%3")
        .arg(texts.messages.rsAbout, PathsText(exeDir, texts),
             texts.control(QStringLiteral("AboutLicence")));
}
