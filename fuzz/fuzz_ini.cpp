// The settings and language reader on any bytes: it must not crash, and every setting it gives
// must lie within its rules.

#include "files/language_texts.h"
#include "files/settings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const CodePage page = CodePage::defaultPage();
    const IniFile file = IniFile::fromBytes(
        QByteArrayView(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), page);
    const Settings settings = ReadSettings(file);
    if (settings.maxCells < 0 || settings.maxCells > Settings::kMostCells)
        std::abort();
    if (!CodePage::byName(settings.codePage))
        std::abort();
    const LanguageTexts texts = LoadLanguageTexts(file);
    if (texts.controls.size() != 27)
        std::abort();
    (void)file.ReadInteger(QStringLiteral("lang"), QStringLiteral("OpenBtn"), 0);
    return 0;
}
