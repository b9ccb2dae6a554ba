#pragma once

#include "ini_file.h"
#include "model/message_texts.h"

#include <QString>

#include <vector>

// The texts of the chosen language: the texts of the window's controls, by control key in load
// order, and the message texts. Every key missing from the file takes its English default; a key
// present with an empty value gives the empty text.
struct LanguageTexts {
    struct ControlText {
        QString key;
        QString text;
    };
    std::vector<ControlText> controls;
    // The texts of the menu bar and the plot view.
    std::vector<ControlText> menus;
    MessageTexts messages;

    // The text of a control or menu key; the empty text for an unknown key.
    QString control(const QString &key) const;
    // A count with its word as the language says it ("1 cell", "5 cells"; "2 ячейки", "5 ячеек"):
    // the text of `key` + "One", "Few" or "Many" with the count for %1, chosen by the file's
    // PluralRule: "one-other" (English: One for 1, Many otherwise) or "one-few-many" (Russian).
    QString count(const QString &key, qint64 number) const;
};

// The language chosen by the Lang setting: "ru" when it reads RU (ASCII letter case ignored), "en"
// otherwise; and its language file, "kesta9_ru.lng" or "kesta9_en.lng".
QString LanguageCode(const QString &langSetting);
QString LanguageFileName(const QString &langSetting);

// Loads the texts from section "lang" of the language file.
LanguageTexts LoadLanguageTexts(const IniFile &file);

// A key a language file may hold and its English text.
struct LanguageKey {
    QString key;
    QString english;
};

// Every key of a language file, in load order: the controls, the menus, the messages.
std::vector<LanguageKey> LanguageKeys();

// The English defaults, as loading a missing file gives them; loaded once, on first use. These
// are the words the CLI and the write log's exports speak.
const LanguageTexts &EnglishTexts();
