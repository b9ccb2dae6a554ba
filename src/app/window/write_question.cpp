/*
 * Builds the question asked before a write and the table of differences between a list and an
 * instrument. Both functions only turn what they are given into words and return it; showing the
 * result is left to the caller.
 */
#include "write_question.h"

#include "app/widgets/cell_editor.h"
#include "jobs/sent_cells.h"
#include "model/message_texts.h"

QString WriteQuestion(const LanguageTexts &texts, const CellEditor &editor,
                      const Measurand_list &cells, uint32_t maxCells, const CodePage &page,
                      const QString &where) {
    // The question, then what the write will do: how many cells go to which instrument, and
    // which of its cells are cleared.
    const size_t count = cells.count();
    QString what = where;
    // With maxCells 8, 10 cells are too many, 7 clear one cell, 5 clear cells 6 to 8, and 8 add no
    // words. The case of one cleared cell must be tested before count < maxCells, which is true
    // for it as well.
    if (count > maxCells)
        what += u' ' + Messages().rsWriteTooMany.arg(maxCells);
    else if (count + 1 == maxCells)
        what += u' ' + Messages().rsWriteClearsOne.arg(maxCells);
    else if (count < maxCells)
        what += u' ' + Messages().rsWriteClears.arg(count + 1).arg(maxCells);
    // A letter the code page lacks travels as '?': each text that changes on the way is named
    // before anything is sent.
    for (const CellDifference &change : TextsChangedOnTheWay(cells, page)) {
        // One arg call fills the places in a single pass, so a "%1" inside a cell's text is not
        // taken for a place.
        what += QStringLiteral("\r") + texts.control(QStringLiteral("WriteTextChanged"))
                                           .arg(QString::number(change.cell),
                                                editor.fieldName(change.field), change.a, change.b,
                                                page.name());
    }
    return Messages().rsWriteConfirm + QStringLiteral("\r\r") + what;
}

WindowDialogs::Table DifferencesTable(const LanguageTexts &texts, const CellEditor &editor,
                                      const std::vector<CellDifference> &differences) {
    auto word = [&texts](const char *key) { return texts.control(QString::fromLatin1(key)); };
    WindowDialogs::Table table{
        {word("DiffCell"), word("DiffField"), word("DiffList"), word("DiffInstrument")}, {}};
    const QString wholeCell = word("DiffWholeCell");
    const QString present = word("DiffPresent");
    const QString absent = word("DiffAbsent");
    for (const CellDifference &difference : differences) {
        const QString cell = QString::number(difference.cell);
        // Side a stands under the list's heading and b under the instrument's, so OnlyInA reads
        // present, then absent. No differences leave a table with headings alone.
        switch (difference.kind) {
        case CellDifference::Kind::Field:
            table.rows.push_back(
                {cell, editor.fieldName(difference.field), difference.a, difference.b});
            break;
        case CellDifference::Kind::OnlyInA:
            table.rows.push_back({cell, wholeCell, present, absent});
            break;
        case CellDifference::Kind::OnlyInB:
            table.rows.push_back({cell, wholeCell, absent, present});
            break;
        }
    }
    return table;
}
