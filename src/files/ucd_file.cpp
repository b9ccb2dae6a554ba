/*
 * Converts between lists of cells and their text form, in which a field is known only by its place
 * after the marker. ReadUcd looks for markers and lends its UcdReader to readCell, which takes the
 * field lines from the same stream, so the search goes on right after the cell. Loading from a
 * path or from bytes ends in ReadUcd, and saving builds all bytes through writeCell first. The
 * field order in readCell and writeCell must therefore stay the same.
 */
#include "ucd_file.h"

#include "base/number_text.h"
#include "cell_reading.h"
#include "model/message_texts.h"
#include "ucd_stream.h"

#include <QBuffer>

namespace {
// The twelve field lines of one cell, after its marker line. Each field takes one line while the
// stream has not failed, also the empty line of the very read that fails; once it has failed, the
// remaining fields keep their defaults. A text that is no number gives the field's default, as
// it always has (files written elsewhere may rely on it); each such field is noted, as is each
// field the file ends before.
Measurand readCell(UcdReader &stream, size_t number, FieldNotes *notes) {
    CellReading reading(number, notes);
    // Asks for the failure before reading, so the read that meets the end still yields a text. If
    // a file ends after ten field lines, the eleventh (Unit) is handled as an empty text and only
    // the twelfth (Prec) is reported missing.
    auto line = [&stream](CellField field, CellReading &cell) -> std::optional<QString> {
        if (stream.failed()) {
            cell.missing(field);
            return std::nullopt;
        }
        return stream.readText();
    };
    auto numberField = [&](CellField field) {
        if (const std::optional<QString> text = line(field, reading))
            reading.number(field, *text, ParseSingle(*text));
    };
    auto textField = [&](CellField field) {
        if (const std::optional<QString> written = line(field, reading))
            reading.text(field, *written);
    };
    auto integerField = [&](CellField field) {
        if (const std::optional<QString> written = line(field, reading)) {
            const std::optional<int32_t> value = ParseInteger(*written);
            reading.integer(field, *written, value ? std::optional<int64_t>(*value) : std::nullopt);
        }
    };
    // Needs the coefficient values of CellField to follow one another from Coef0, in file order.
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        numberField(static_cast<CellField>(static_cast<int>(CellField::Coef0) + i));
    textField(CellField::MenuCap);
    textField(CellField::Caption);
    numberField(CellField::MinT);
    numberField(CellField::MaxT);
    integerField(CellField::Large);
    textField(CellField::Unit);
    integerField(CellField::Prec);
    return reading.cell();
}

void writeCell(UcdWriter &stream, const Measurand &cell) {
    auto number = [&stream](float value) {
        const QByteArray text = FormatUcdNumber(value);
        stream.writeAscii(text.constData(), text.size());
    };
    // The length is passed by hand and must match the literal; writeAscii adds the line end.
    stream.writeAscii("--->", 4);
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        number(cell.getCoef(i));
    stream.writeLine(cell.getMenuCap());
    stream.writeLine(cell.getCaption());
    number(cell.getMinT());
    number(cell.getMaxT());
    // Any value other than 0 is written as 1.
    stream.writeAscii(cell.getLarge() != 0 ? "1" : "0", 1);
    stream.writeLine(cell.getUnit());
    const QByteArray digits = QByteArray::number(cell.getPrec());
    stream.writeAscii(digits.constData(), digits.size());
}
} // namespace

Result<Measurand_list> ReadUcd(QIODevice &device, const QString &name, const CodePage &page,
                               size_t capacity, FieldNotes *notes) {
    Measurand_list cells(capacity);
    UcdReader reader(device, page);
    QByteArray line;
    while (reader.readLine(line)) {
        // Markers count only here: readCell takes its lines without looking at them, so "--->"
        // within a block is read as a field. Cells are numbered from 1 in the notes.
        if (line.contains("--->"))
            cells.append(readCell(reader, cells.count() + 1, notes));
    }
    // Comes before the test for an empty list, so that a device error is not reported as a file
    // without cells. Cells read before the error are dropped.
    if (!reader.readError().isEmpty())
        return Error{FileReadError(name, reader.readError())};
    if (cells.count() == 0 && reader.sawBytes())
        return Error{FileReadError(name, Messages().rsNoCellBlock)};
    return cells;
}

QByteArray UcdBytes(const Measurand_list &cells, const CodePage &page) {
    QByteArray out;
    // A rough size for each cell that saves reallocations; longer cells simply make the array
    // grow.
    out.reserve(static_cast<qsizetype>(cells.count()) * 96);
    UcdWriter writer(out, page);
    for (const Measurand &cell : cells)
        writeCell(writer, cell);
    return out;
}

Result<Measurand_list> LoadUcdFile(const QString &path, const CodePage &page, size_t capacity,
                                   FieldNotes *notes) {
    const Result<QByteArray> file = ReadRegularFile(path);
    if (!file)
        return Error{file.error()};
    return UcdFromBytes(*file, path, page, capacity, notes);
}

Result<Measurand_list> UcdFromBytes(const QByteArray &bytes, const QString &name,
                                    const CodePage &page, size_t capacity, FieldNotes *notes) {
    // QBuffer wants a pointer to a non-const array. The copy shares its bytes with the original,
    // and being declared first it outlives the buffer.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ReadUcd(buffer, name, page, capacity, notes);
}

Result<void> SaveUcdFile(const QString &path, const Measurand_list &cells, const CodePage &page) {
    return SaveFileAtomically(path, UcdBytes(cells, page));
}
