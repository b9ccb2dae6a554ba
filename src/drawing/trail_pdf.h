#pragma once

// The trail of the write log on paper, for a reviewer to read and sign: what log and period it
// covers and who made it; then every entry of the period, oldest first, each with when (on the
// writer's clock, with its offset), by whom and where, what it was (a write, a restore, an
// approval), the instrument, the outcome and read-back and why, the reason given, the source file,
// an approval's meaning, principal and cells' hash, its line and hash, and what a write changed;
// then what the chain of entries says of the whole log (whole, with its entries and newest hash,
// or each problem as `log --check` words it); and last the lines for the reviewer's name, the date
// and a signature. The same paper as the records (pdf_paper.h): PDF/A-1b, DejaVu Sans embedded,
// nothing shortened, A4 or Letter.

#include "base/result.h"
#include "files/language_texts.h"
#include "files/write_log_trail.h"
#include "pdf_paper.h"

#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <QStringList>

// Writes `trail` (ReadTrail) as a PDF at `path` ("-": standard output) in the words of `texts`,
// on pages of `page`: to a temporary file first, then renamed, so that nothing half-written is
// left. Refused, with nothing changed, when `path` is the same file as the trail's log, as a
// source file one of its entries names, or as one of `keep`, links followed. Fails, saying why,
// when the file cannot be written. Needs a QGuiApplication (for its fonts).
Result<void> WriteTrailPdf(const QString &path, const TrailRecord &trail,
                           const LanguageTexts &texts, const QStringList &keep = {},
                           QPageSize::PageSizeId page = RecordPageSize());

// The trail's PDF, in memory.
QByteArray TrailPdfBytes(const TrailRecord &trail, const LanguageTexts &texts,
                         QPageSize::PageSizeId page = RecordPageSize());
