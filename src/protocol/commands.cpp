/*
 * Builds the command lines for single fields and for the store, and puts them in the order in
 * which a write of a whole list sends them. WriteSteps takes each cell's texts from CellFieldTexts
 * and wraps them with WriteCommand; the worker then walks the steps.
 */
#include "commands.h"

#include "base/number_text.h"
#include "base/text_rules.h"
#include "cell_fields.h"

namespace {
const QString kPrefix = QStringLiteral(":00000000 USERDATA");

QString cellField(uint32_t cell, uint32_t field) {
    return kPrefix + u'.' + QString::number(cell) + u'.' + QString::number(field);
}
} // namespace

QString ReadCommand(uint32_t cell, uint32_t field) {
    return cellField(cell, field) + QStringLiteral(" RD\r");
}

// An empty text still leaves the space after WR, unlike the line of ClearCommand.
QString WriteCommand(uint32_t cell, uint32_t field, const QString &text) {
    return cellField(cell, field) + QStringLiteral(" WR ") + text + u'\r';
}

QString ClearCommand(uint32_t cell) {
    return cellField(cell, 8) + QStringLiteral(" WR\r");
}

QString StoreCommand() {
    return kPrefix + QStringLiteral(" ST\r");
}

bool IsWriteAccepted(const QString &reply) {
    // A reply that does not read as an integer falls back to 0 and so counts as not accepted.
    return TextToInteger(TrimBlanks(reply), 0) == 1;
}

std::vector<WriteStep> WriteSteps(const Measurand_list &cells, uint32_t maxCells) {
    std::vector<WriteStep> steps;
    const auto count = static_cast<uint32_t>(cells.count());
    for (uint32_t index = 0; index < count; ++index) {
        // With 3 cells and room for 2, the steps are 14 field lines, Beyond for cell 3 and the
        // store, which WriteAll skips after the failure.
        if (index >= maxCells) {
            steps.push_back({WriteStep::Kind::Beyond, QString(), index + 1});
            break;
        }
        const std::array<QString, 7> texts = CellFieldTexts(cells.item(index));
        for (uint32_t field = 1; field <= texts.size(); ++field)
            steps.push_back({WriteStep::Kind::Field,
                             WriteCommand(index + 1, field, texts[field - 1]), index + 1});
    }
    // Does nothing when the list fills or exceeds `maxCells`; CellsHash passes the list's own
    // count and so gets no clears.
    for (uint32_t cell = count + 1; cell <= maxCells; ++cell)
        steps.push_back({WriteStep::Kind::Clear, ClearCommand(cell), cell});
    steps.push_back({WriteStep::Kind::Store, StoreCommand()});
    return steps;
}
