#pragma once

// The simulated KESTA-9's memory and protocol, without any transport: what it answers to each
// command line, the cells it holds, and the .ucd file that may keep them.

#include "base/codepage.h"
#include "base/result.h"
#include "model/mlist.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>

// The instrument's memory and its protocol, without any transport.
class SimInstrument {
public:
    explicit SimInstrument(CodePage page = CodePage::defaultPage()) : page(std::move(page)) {}

    // The reply line (CR LF ended) to one command line (without its CR); empty for none. With
    // `storeOther`, a field write stores another text than the one sent (cut by a character).
    QByteArray Answer(const QByteArray &line, bool storeOther = false);

    // The cells it holds, cell 1 first, as a read of them would give them.
    Measurand_list StoredCells() const;
    void Load(const Measurand_list &cells);

    // A .ucd file that holds the memory: loaded now if it exists, saved at every store, which is
    // refused when the file cannot be saved. Fails when the file exists but cannot be read. Each
    // cell keeps its number: where the cells are not numbered 1, 2, 3 … without a gap, a line "cell
    // N" before a cell's block gives its number (other readers of the file skip that line).
    Result<void> UseMemoryFile(const QString &path);
    // The cells of such a file (when it exists) as the memory, the file itself left alone: for
    // several instruments that start from the same cells, each with a memory of its own.
    Result<void> LoadMemoryFile(const QString &path);
    // How saving the memory file at the last store went.
    const Result<void> &memorySaved() const { return lastSave; }
    int storeCount() const { return stores; }

private:
    using Fields = std::array<QByteArray, 6>;
    static Measurand_list cellsOf(const QMap<uint32_t, Fields> &memory, const CodePage &page);
    void setCell(uint32_t number, const Measurand &cell);
    QByteArray memoryBytes() const;

    CodePage page;
    QMap<uint32_t, Fields> working; // changed by writes and clears
    QMap<uint32_t, Fields> stored;  // what the last store committed
    QString memoryFile;
    Result<void> lastSave;
    int stores = 0;
};
