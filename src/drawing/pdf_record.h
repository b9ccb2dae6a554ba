#pragma once

// A record on paper: a PDF of a cell list, or of one write-log entry with the cells it wrote,
// that any viewer prints and an archive keeps (PDF/A-1b). It holds the title, the source file,
// when and by whom it was made and, for an entry, the instrument, when and by whom it was
// written (on the writer's clock, and whether it was synchronised), why, how the write ended and
// why so, the entry's hash and what the chain of entries says of it, and what the write changed;
// then a table of the cells (captions, unit, temperature range, digits, size, and the
// coefficient texts as a write sends them, each under its power of ρ) with a small plot of f(ρ)
// beside each, drawn by the Plot window's rules. Nothing in it is shortened: a text wraps within
// its column, and control characters show as \xHH, so no name can draw a line of its own. The
// text is selectable; DejaVu Sans is embedded, so Cyrillic captions print anywhere. A4, or
// Letter where the system's locale measures in inches (pdf_paper.h).

#include "base/platform.h"
#include "base/result.h"
#include "files/language_texts.h"
#include "files/program_files.h"
#include "files/write_log.h"
#include "files/write_log_chain.h"
#include "model/mlist.h"
#include "pdf_paper.h"

#include <QDateTime>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QSysInfo>

#include <optional>
#include <vector>

struct PdfRecord {
    Measurand_list cells;
    QString source; // the file the cells came from; empty when none
    // The list differs from its file (edited, not saved): the record says so beside its name.
    bool sourceChanged = false;
    // The write recorded, and the hash of its line in the log; nothing for a list.
    std::optional<WriteLogEntry> entry;
    QString entryHash;
    // What the chain of entries says of that line, and newer lines of the log for the entry's
    // serial that are no entry (their numbers), which a reader must not take for nothing.
    EntryChain chain;
    std::vector<qint64> newerDamaged;
    // What the write changed, one line per field, cell added or cell cleared (EntryChangeLines:
    // whoever reads the entry compares its cells); nothing when what the instrument held before
    // the write is not known (a line older than that field, or a reading that failed).
    std::optional<QStringList> changes;
    // Who made the record, where and when: this program's user, on this machine, now.
    QString madeBy = Platform::LoginName();
    QString madeOn = QSysInfo::machineHostName();
    QDateTime madeAt = QDateTime::currentDateTime();
    // The densities each cell's plot spans (their unit is the language's DensityUnit).
    double plotFrom = 0.6;
    double plotTo = 2.0;
};

// Writes `record` as a PDF at `path` ("-": standard output) in the words of `texts`, on pages of
// `page`: to a temporary file first, then renamed, so that nothing half-written is left. Refused,
// with nothing changed, when `path` is the same file as the record's source or as one of
// `keep` (the write log), links followed. Fails, saying why, when the file cannot be written.
// Needs a QGuiApplication (for its fonts).
Result<void> WritePdfRecord(const QString &path, const PdfRecord &record,
                            const LanguageTexts &texts, const QStringList &keep = {},
                            QPageSize::PageSizeId page = RecordPageSize());

// The record's PDF, in memory.
QByteArray PdfRecordBytes(const PdfRecord &record, const LanguageTexts &texts,
                          QPageSize::PageSizeId page = RecordPageSize());
