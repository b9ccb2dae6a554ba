#pragma once

// The paper every record is made on: its page size, its font, the PDF an archive keeps
// (PDF/A-1b, DejaVu Sans embedded, the text selectable) and where it may be saved. The record of
// a list or an entry (pdf_record.h) and the trail of the write log (trail_pdf.h) are both made
// here, so that they look and behave alike.

#include "base/result.h"

#include <QByteArray>
#include <QFont>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPdfWriter;

// Sizes in points: the writer works at 72 dots per inch, a dot a point.
inline constexpr double kPaperMargin = 40;
inline constexpr double kPaperTitleSize = 15;
inline constexpr double kPaperTextSize = 8.5;
inline constexpr double kPaperFooterSize = 7;
inline constexpr double kPaperGap = 6;

// A4, or Letter where the system's locale measures in inches.
QPageSize::PageSizeId RecordPageSize();

// DejaVu Sans (taken from its files, so that it is the one embedded whatever the system prefers)
// at `points`, without ligatures and unhinted: the text is found and copied as it is written, and
// laid out the same on every system.
QFont PaperFont(double points, bool bold = false);

// A text from a file, the log or the instrument as a record shows it: its control characters as
// \xHH (a line feed in a folder's name draws no line of its own), a dash for nothing.
QString PaperShown(const QString &text);

// A record's PDF in memory, titled `title`, on pages of `page` without margins of their own:
// `draw` paints on the writer, at 72 dots per inch.
QByteArray PaperPdfBytes(const QString &title, QPageSize::PageSizeId page,
                         const std::function<void(QPdfWriter &)> &draw);

// Writes the PDF that `make` gives at `path` ("-": standard output): to a temporary file first,
// then renamed, so that nothing half-written is left. Refused, with nothing made or changed, when
// `path` is the same file as one of `kept` (the cells recorded, the write log), links followed.
// Fails, saying why, when the file cannot be written.
Result<void> SavePaperPdf(const QString &path, const QStringList &kept,
                          const std::function<QByteArray()> &make);
