// JSON cells on any bytes: whatever JSON gives cells, those cells written to a .ucd file and read
// back must be the same cells, as far as the file's code page can hold their texts. No text may
// hold a line break (it would shift the lines of the file).

#include "files/json_cells.h"
#include "files/ucd_file.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>

namespace {
// The cell as a .ucd file in `page` can hold it: each text through the code page and back.
Measurand throughPage(Measurand cell, const CodePage &page) {
    cell.setMenuCap(page.toUnicode(page.fromUnicode(cell.getMenuCap())));
    cell.setCaption(page.toUnicode(page.fromUnicode(cell.getCaption())));
    cell.setUnit(page.toUnicode(page.fromUnicode(cell.getUnit())));
    return cell;
}

bool holdsLineBreak(const QString &text) {
    return text.contains(u'\r') || text.contains(u'\n');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    InstallEnglishTexts();
    static const CodePage page = CodePage::defaultPage();
    const QByteArray json(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const Result<Measurand_list> cells = CellsFromJson(json);
    if (!cells)
        return 0;
    Measurand_list expected;
    for (const Measurand &cell : *cells) {
        if (holdsLineBreak(cell.getMenuCap()) || holdsLineBreak(cell.getCaption()) ||
            holdsLineBreak(cell.getUnit()))
            std::abort();
        expected.append(throughPage(cell, page));
    }
    const Result<Measurand_list> back =
        UcdFromBytes(UcdBytes(*cells, page), QStringLiteral("fuzz"), page, 0);
    if (!back || !(*back == expected))
        std::abort();
    return 0;
}
