#pragma once

#include "files/language_texts.h"

// The English message texts, installed once, as start-up installs the language's texts.
inline void InstallEnglishTexts() {
    static const bool installed = [] {
        SetMessages(EnglishTexts().messages);
        return true;
    }();
    (void)installed;
}
