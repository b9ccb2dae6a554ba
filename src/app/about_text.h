#pragma once

// Help > About: what the program is, what it is for, which files it uses, and its licence.

#include <QString>

struct LanguageTexts;

// The text of Help > About in the language of `texts`: the program and its version, what it is
// for, the files a program started from `exeDir` uses (as --paths tells them) and its licence.
QString AboutText(const LanguageTexts &texts, const QString &exeDir);
