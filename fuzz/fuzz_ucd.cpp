// The .ucd reader on any bytes: it must not crash, and what it reads must survive a write and a
// second read unchanged. The one allowed change: a unit cut to 13 characters may end in blanks,
// which the unit setter trims when the file is read again.

#include "files/ucd_file.h"
#include "fuzz_support.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {
Measurand_list readBytes(const QByteArray &bytes, const CodePage &page) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const Result<Measurand_list> cells = ReadUcd(buffer, QStringLiteral("fuzz"), page, 5);
    return cells ? *cells : Measurand_list();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    InstallEnglishTexts();
    static const CodePage page = CodePage::defaultPage();
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Measurand_list cells = readBytes(input, page);
    const Measurand_list again = readBytes(UcdBytes(cells, page), page);
    for (size_t i = 0; i < cells.count(); ++i)
        cells.item(i).setUnit(cells.item(i).getUnit());
    if (!(again == cells))
        std::abort();
    return 0;
}
