#include "window_records.h"

#include "app/widgets/status_line.h"
#include "drawing/pdf_record.h"

#include <QDir>
#include <QFileInfo>

WindowRecords::WindowRecords(const WindowContext &window) : window(window) {}

void WindowRecords::setPlotRange(double from, double to) {
    plotFrom = from;
    plotTo = to;
}

void WindowRecords::exportList() {
    PdfRecord record;
    record.cells = window.list.cells();
    record.source = window.list.file();
    record.sourceChanged = !record.source.isEmpty() && window.list.isModified();
    save(window.widget, record);
}

void WindowRecords::exportEntry(QWidget *parent, const WriteLogEntry &entry, const QString &hash,
                                const EntryChain &chain) {
    PdfRecord record;
    record.entry = entry;
    record.entryHash = hash;
    record.chain = chain;
    record.cells = entry.cells;
    record.source = entry.source;
    save(parent, record);
}

void WindowRecords::save(QWidget *parent, PdfRecord &record) {
    // Beside the list's file, named after it (or after the instrument), as a PDF.
    const QString named = record.entry              ? record.entry->serial
                          : record.source.isEmpty() ? QStringLiteral("cells")
                                                    : QFileInfo(record.source).completeBaseName();
    const QString folder =
        record.source.isEmpty() ? QDir::homePath() : QFileInfo(record.source).absolutePath();
    const QString path =
        window.dialogs.exportFileName(parent, QDir(folder).filePath(named + QStringLiteral(".pdf")),
                                      texts.control(QStringLiteral("PdfFilter")));
    if (path.isEmpty())
        return;
    record.madeAt = QDateTime::currentDateTime(); // when saved, not when the file was asked for
    record.plotFrom = plotFrom;
    record.plotTo = plotTo;
    const Result<void> saved = WritePdfRecord(
        path, record, texts, writeLog.isEmpty() ? QStringList() : QStringList{writeLog});
    if (!saved) {
        window.status.set(StatusLine::Outcome, saved.error());
        window.dialogs.error(parent, saved.error());
        return;
    }
    window.status.set(
        StatusLine::Outcome,
        texts.control(QStringLiteral("PdfSaved")).arg(QDir::toNativeSeparators(path)));
}
