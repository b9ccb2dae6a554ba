// Reply assembly and the device-field constructor on any bytes: the bytes are cut into input
// reports, the completed reply lines taken as the six field texts of a cell. Nothing may crash,
// and the cell must keep every field within its limits.

#include "base/codepage.h"
#include "device/report_framing.h"
#include "fuzz_support.h"
#include "protocol/cell_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    InstallEnglishTexts();
    static const CodePage page = CodePage::defaultPage();
    if (size < 1)
        return 0;
    const size_t reportBytes = 1 + data[0] % 64; // the report size comes from the input too
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1,
                               static_cast<qsizetype>(size - 1));
    (void)OutputReportLength(bytes);

    ReplyAssembler assembler;
    std::array<QString, 6> fields;
    size_t taken = 0;
    for (qsizetype offset = 0; offset < bytes.size(); offset += reportBytes) {
        if (assembler.HidDeviceData(
                bytes.sliced(offset, std::min<qsizetype>(static_cast<qsizetype>(reportBytes),
                                                         bytes.size() - offset))))
            fields[taken++ % fields.size()] = page.toUnicode(assembler.TakeReply());
    }
    const Measurand cell = CellFromFieldTexts(fields);
    for (int i = 0; i < Measurand::kCoefCount; ++i) {
        if (!std::isfinite(cell.getCoef(i)))
            std::abort();
    }
    if (cell.getMinT() < 10.0f || cell.getMinT() > 60.0f || cell.getMaxT() < 10.0f ||
        cell.getMaxT() > 60.0f || cell.getPrec() > 6 || cell.getLarge() > 1 ||
        cell.getMenuCap().size() > 13 || cell.getCaption().size() > 20 ||
        cell.getUnit().size() > 13 || cell.getUnit().isEmpty())
        std::abort();
    return 0;
}
