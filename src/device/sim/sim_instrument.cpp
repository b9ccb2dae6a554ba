/*
 * Answers user-cell command lines from two maps of cells: reads, writes and clears work on
 * `working`, and a store line commits it to `stored`, which StoredCells() and the memory file
 * show. Loading, from a list or a file, replaces both maps, so writes not yet stored are lost. The
 * maps hold encoded bytes; the code page is applied where cells enter or leave as texts.
 */
#include "sim_instrument.h"

#include "device/report_framing.h"
#include "files/file_io.h"
#include "files/ucd_file.h"
#include "protocol/cell_fields.h"

#include <QFileInfo>

namespace {
const QByteArray kPrefix = ":00000000 USERDATA";
constexpr uint32_t kMostCells = 255;

QByteArray okLine(const QByteArray &text) {
    return "UD 0 " + text + "\r\n";
}
const QByteArray kErrorLine = "UD 1\r\n";

// A decimal number of digits only, within [low, high]; 0 when it is anything else.
uint32_t numberOf(const QByteArray &digits, uint32_t low, uint32_t high) {
    // Three digits keep the value at 999 or less, so the sum below cannot overflow. Leading zeros
    // count as digits: "007" is 7, "0007" is refused.
    if (digits.isEmpty() || digits.size() > 3)
        return 0;
    uint32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    // 0 can stand for failure because the callers pass a low bound of 1.
    return value >= low && value <= high ? value : 0;
}
} // namespace

QByteArray SimInstrument::Answer(const QByteArray &line, bool storeOther) {
    if (!line.startsWith(kPrefix))
        return kErrorLine;
    const QByteArray rest = line.mid(kPrefix.size());
    if (rest == " ST") {
        // The store is acknowledged only once the memory file holds it: a save that fails (a
        // full disk) is a refused store, and the memory keeps what the last store committed.
        const QMap<uint32_t, Fields> before = stored;
        // This comes before the save because memoryBytes() writes `stored`, not `working`.
        stored = working;
        if (!memoryFile.isEmpty())
            lastSave = SaveFileAtomically(memoryFile, memoryBytes());
        if (!lastSave) {
            // `working` stays as it is, so the refused changes can still be read and a later store
            // can commit them.
            stored = before;
            return kErrorLine;
        }
        ++stores;
        return okLine("1");
    }
    // ".<cell>.<field> RD", ".<cell>.<field> WR <text>", ".<cell>.8 WR"
    const qsizetype space = rest.indexOf(' ');
    // The leading dot gives an empty first part: ".12.3 RD" splits into "", "12" and "3", hence
    // the three parts asked for below.
    const QList<QByteArray> address = rest.left(space).split('.');
    if (!rest.startsWith('.') || space < 0 || address.size() != 3)
        return kErrorLine;
    const uint32_t cell = numberOf(address[1], 1, kMostCells);
    const uint32_t field = numberOf(address[2], 1, 8);
    const QByteArray verb = rest.mid(space + 1, 2);
    // Keeps the space before a text: ".12.3 WR abc" gives " abc". A longer verb such as "RDX"
    // leaves "X" here and is refused.
    const QByteArray after = rest.mid(space + 3);
    if (cell == 0 || field == 0)
        return kErrorLine;
    if (verb == "RD" && after.isEmpty() && field <= 6) {
        const auto held = working.constFind(cell);
        return held == working.constEnd() ? kErrorLine : okLine(held->at(field - 1));
    }
    if (verb == "WR" && field == 8 && after.isEmpty()) {
        working.remove(cell);
        return okLine("1");
    }
    if (verb == "WR" && field <= 7 && after.startsWith(' ')) {
        QByteArray text = after.mid(1);
        // "abc" is stored as "ab"; a text of one byte or none is stored as "?".
        if (storeOther)
            text = text.size() > 1 ? text.chopped(1) : QByteArray("?");
        // Field 7 is acknowledged but not kept. Writing to a cell that is not there creates it
        // with its other fields empty.
        if (field <= 6)
            working[cell][field - 1] = text;
        return okLine("1");
    }
    return kErrorLine;
}

Measurand_list SimInstrument::cellsOf(const QMap<uint32_t, Fields> &memory, const CodePage &page) {
    Measurand_list cells(static_cast<size_t>(memory.size()));
    // The map runs by rising cell number and the list drops the numbers: cells 2 and 5 become
    // items 0 and 1.
    for (const Fields &fields : memory) {
        // Each field as a read gives it: the reply line through the reply framing.
        std::array<QString, 6> replies;
        for (size_t i = 0; i < fields.size(); ++i) {
            ReplyAssembler framing;
            framing.HidDeviceData(okLine(fields[i]));
            replies[i] = page.toUnicode(framing.TakeReply());
        }
        cells.append(CellFromFieldTexts(replies));
    }
    return cells;
}

Measurand_list SimInstrument::StoredCells() const {
    return cellsOf(stored, page);
}

void SimInstrument::setCell(uint32_t number, const Measurand &cell) {
    const std::array<QString, 7> texts = CellFieldTexts(cell);
    Fields &fields = working[number];
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i] = page.fromUnicode(texts[i]);
}

void SimInstrument::Load(const Measurand_list &cells) {
    working.clear();
    uint32_t number = 0;
    for (const Measurand &cell : cells)
        setCell(++number, cell);
    stored = working;
}

QByteArray SimInstrument::memoryBytes() const {
    const Measurand_list cells = StoredCells();
    // Keys are unique and start at 1 or above, so the last key equals the count only without a
    // gap: 1, 2, 3 has last key 3 and size 3, but 1, 3 has last key 3 and size 2.
    const bool gapless = stored.isEmpty() || stored.lastKey() == uint32_t(stored.size());
    if (gapless)
        return UcdBytes(cells, page);
    QByteArray bytes;
    size_t i = 0;
    for (auto it = stored.keyBegin(); it != stored.keyEnd(); ++it, ++i) {
        Measurand_list one;
        one.append(cells.item(i));
        bytes += "cell " + QByteArray::number(*it) + "\r\n" + UcdBytes(one, page);
    }
    return bytes;
}

Result<void> SimInstrument::UseMemoryFile(const QString &path) {
    // Set before the file is looked for, so that a store can create one that does not exist yet.
    memoryFile = path;
    return LoadMemoryFile(path);
}

Result<void> SimInstrument::LoadMemoryFile(const QString &path) {
    if (!QFileInfo::exists(path))
        return {};
    const Result<QByteArray> file = ReadRegularFile(path);
    if (!file)
        return Error{file.error()};
    const Result<Measurand_list> cells = UcdFromBytes(*file, path, page, kMostCells);
    if (!cells)
        return Error{cells.error()};
    // The number of each block: from a "cell N" line before its marker, else the one after the
    // block before. Blocks are found as the reader finds them (twelve field lines follow each
    // marker, whatever they hold).
    std::vector<uint32_t> numbers;
    uint32_t next = 1;
    int fieldsLeft = 0;
    for (QByteArray line : file->split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Tested first, so that a field text holding "--->" or starting with "cell " is not taken
        // for a marker or a number line.
        if (fieldsLeft > 0) {
            --fieldsLeft;
        } else if (line.contains("--->")) {
            // After "cell 4", two blocks in a row get 4 and 5.
            numbers.push_back(next++);
            fieldsLeft = 12;
        } else if (line.startsWith("cell ")) {
            const uint32_t number = numberOf(line.mid(5), 1, kMostCells);
            if (number != 0)
                next = number;
        }
    }
    // Cleared only after the file has been read and parsed, so a failure above leaves the memory
    // as it was.
    working.clear();
    for (size_t i = 0; i < cells->count() && i < numbers.size(); ++i)
        setCell(numbers[i], cells->item(i));
    stored = working;
    return {};
}
