#include "ucd_file.h"

#include "base/number_text.h"
#include "model/message_texts.h"
#include "ucd_stream.h"

#include <QBuffer>

namespace {
// The twelve field lines of one cell, after its marker line. Each field takes one line while the
// stream has not failed, also the empty line of the very read that fails; once it has failed,
// the remaining fields keep their defaults.
Measurand readCell(UcdReader &stream) {
    Measurand cell;
    auto field = [&stream](auto &&apply) {
        if (!stream.failed())
            apply(stream.readText());
    };
    auto number = [](const QString &text) { return TextToSingle(text, 0.0f); };
    auto integer = [](const QString &text) { return TextToInteger(text, 0); };

    for (int i = 0; i < Measurand::kCoefCount; ++i)
        field([&](const QString &text) { cell.setCoef(i, number(text)); });
    field([&](const QString &text) { cell.setMenuCap(text); });
    field([&](const QString &text) { cell.setCaption(text); });
    field([&](const QString &text) { cell.setMinT(number(text)); });
    field([&](const QString &text) { cell.setMaxT(number(text)); });
    field([&](const QString &text) { cell.setLarge(integer(text) != 0 ? 1 : 0); });
    field([&](const QString &text) { cell.setUnit(text); });
    field([&](const QString &text) { cell.setPrec(static_cast<uint32_t>(integer(text))); });
    return cell;
}

void writeCell(UcdWriter &stream, const Measurand &cell) {
    auto number = [&stream](float value) {
        const QByteArray text = FormatUcdNumber(value);
        stream.writeAscii(text.constData(), text.size());
    };
    stream.writeAscii("--->", 4);
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        number(cell.getCoef(i));
    stream.writeLine(cell.getMenuCap());
    stream.writeLine(cell.getCaption());
    number(cell.getMinT());
    number(cell.getMaxT());
    stream.writeAscii(cell.getLarge() != 0 ? "1" : "0", 1);
    stream.writeLine(cell.getUnit());
    const QByteArray digits = QByteArray::number(cell.getPrec());
    stream.writeAscii(digits.constData(), digits.size());
}
} // namespace

Result<Measurand_list> ReadUcd(QIODevice &device, const QString &name, const CodePage &page,
                               size_t capacity) {
    Measurand_list cells(capacity);
    UcdReader reader(device, page);
    QByteArray line;
    while (reader.readLine(line)) {
        if (line.contains("--->"))
            cells.append(readCell(reader));
    }
    if (!reader.readError().isEmpty())
        return Error{FileReadError(name, reader.readError())};
    if (cells.count() == 0 && reader.sawBytes())
        return Error{FileReadError(name, Messages().rsNoCellBlock)};
    return cells;
}

QByteArray UcdBytes(const Measurand_list &cells, const CodePage &page) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(cells.count()) * 96);
    UcdWriter writer(out, page);
    for (const Measurand &cell : cells)
        writeCell(writer, cell);
    return out;
}

Result<Measurand_list> LoadUcdFile(const QString &path, const CodePage &page, size_t capacity) {
    const Result<QByteArray> file = ReadRegularFile(path);
    if (!file)
        return Error{file.error()};
    return UcdFromBytes(*file, path, page, capacity);
}

Result<Measurand_list> UcdFromBytes(const QByteArray &bytes, const QString &name,
                                    const CodePage &page, size_t capacity) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ReadUcd(buffer, name, page, capacity);
}

Result<void> SaveUcdFile(const QString &path, const Measurand_list &cells, const CodePage &page) {
    return SaveFileAtomically(path, UcdBytes(cells, page));
}
