#pragma once

// A record on paper: a PDF of a cell list, or of one write-log entry with the cells it wrote,
// that any viewer prints. It holds the title, the source file, when and by whom it was made and,
// for an entry, the instrument, when and by whom it was written, the outcome and read-back and
// the entry's hash; then a table of the cells (the coefficient texts as a write sends them,
// captions, unit, temperature range, digits, size) with a small plot of f(ρ) beside each, drawn
// by the Plot window's rules. The text is selectable; DejaVu Sans is embedded, so Cyrillic
// captions print anywhere. A4, or Letter where the system's locale measures in inches.

#include "base/result.h"
#include "files/language_texts.h"
#include "files/program_files.h"
#include "files/write_log.h"
#include "model/mlist.h"

#include <QDateTime>
#include <QPageSize>
#include <QString>
#include <QSysInfo>

#include <optional>

struct PdfRecord {
    Measurand_list cells;
    QString source; // the file the cells came from; empty when none
    // The write recorded, and the hash of its line in the log; nothing for a list.
    std::optional<WriteLogEntry> entry;
    QString entryHash;
    // Who made the record, where and when: this program's user, on this machine, now.
    QString madeBy = EffectiveLoginName();
    QString madeOn = QSysInfo::machineHostName();
    QDateTime madeAt = QDateTime::currentDateTime();
    // The densities each cell's plot spans (their unit is the language's DensityUnit).
    double plotFrom = 0.6;
    double plotTo = 2.0;
};

// A4, or Letter where the system's locale measures in inches.
QPageSize::PageSizeId RecordPageSize();

// Writes `record` as a PDF at `path` in the words of `texts`, on pages of `page`: to a temporary
// file first, then renamed, so that nothing half-written is left. Fails, saying why, when the
// file cannot be written. Needs a QGuiApplication (for its fonts).
Result<void> WritePdfRecord(const QString &path, const PdfRecord &record,
                            const LanguageTexts &texts,
                            QPageSize::PageSizeId page = RecordPageSize());

// The record's PDF, in memory.
QByteArray PdfRecordBytes(const PdfRecord &record, const LanguageTexts &texts,
                          QPageSize::PageSizeId page = RecordPageSize());
