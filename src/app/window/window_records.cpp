#include "window_records.h"

#include "app/widgets/status_line.h"
#include "drawing/pdf_record.h"
#include "drawing/trail_pdf.h"
#include "files/window_state.h"
#include "jobs/entry_changes.h"
#include "jobs/trail.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

WindowRecords::WindowRecords(const WindowContext &window, const QString &appDir)
    : window(window), appDir(appDir) {}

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

QString WindowRecords::exportEntry(QWidget *parent, const WriteLogEntry &entry, const QString &hash,
                                   const EntryChain &chain) {
    PdfRecord record;
    record.entry = entry;
    record.entryHash = hash;
    record.chain = chain;
    record.changes = EntryChangeLines(entry);
    record.cells = entry.cells;
    record.source = entry.source;
    return save(parent, record);
}

QString WindowRecords::recordFolder() const {
    // The records' folder, else the one Open and Save start in: the folder of the list's file
    // used last (what the window remembers, which Open and Save keep up to date), the Data folder
    // beside a portable program, the user's documents; else the home folder.
    const QString filesFolder = LoadWindowState(WindowStatePath()).lastFolder;
    for (const QString &folder :
         {lastRecordFolder, filesFolder,
          appDir.isEmpty() ? QString() : appDir + QStringLiteral("Data"),
          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

QString WindowRecords::askPath(QWidget *parent, const QString &named) {
    const QString path = window.dialogs.exportFileName(
        parent, QDir(recordFolder()).filePath(named + QStringLiteral(".pdf")),
        texts.control(QStringLiteral("PdfFilter")));
    // The folder chosen is offered next time, whether or not the record could be saved there.
    if (!path.isEmpty())
        lastRecordFolder = QFileInfo(path).absolutePath();
    return path;
}

QString WindowRecords::told(QWidget *parent, const QString &path, const Result<void> &saved) {
    if (!saved) {
        window.status.set(StatusLine::Outcome, saved.error());
        window.dialogs.error(parent, saved.error());
        return saved.error();
    }
    const QString told =
        texts.control(QStringLiteral("PdfSaved")).arg(QDir::toNativeSeparators(path));
    window.status.set(StatusLine::Outcome, told);
    return told;
}

QString WindowRecords::save(QWidget *parent, PdfRecord &record) {
    // Named after the list's file (or after the instrument), as a PDF.
    const QString named = record.entry              ? record.entry->serial
                          : record.source.isEmpty() ? QStringLiteral("cells")
                                                    : QFileInfo(record.source).completeBaseName();
    const QString path = askPath(parent, named);
    if (path.isEmpty())
        return QString();
    record.madeAt = QDateTime::currentDateTime(); // when saved, not when the file was asked for
    record.plotFrom = plotFrom;
    record.plotTo = plotTo;
    return told(parent, path,
                WritePdfRecord(path, record, texts,
                               writeLog.isEmpty() ? QStringList() : QStringList{writeLog}));
}

void WindowRecords::exportTrail(QWidget *parent, const QString &log, Told done) {
    const QString path = log.isEmpty() ? QString() : askPath(parent, QStringLiteral("trail"));
    if (path.isEmpty()) {
        done(QString(), true);
        return;
    }
    const QString printing =
        texts.control(QStringLiteral("HistoryTrailPrinting")).arg(QDir::toNativeSeparators(path));
    window.status.set(StatusLine::Outcome, printing);
    done(printing, false);
    work.start([this, parent = QPointer<QWidget>(parent), log, path, language = texts,
                done](const BackgroundWork::Task &) -> BackgroundWork::Finish {
        const Result<TrailRecord> trail = ReadTrail(log, std::nullopt, std::nullopt);
        const Result<void> saved = trail ? WriteTrailPdf(path, *trail, language, {log})
                                         : Result<void>(Error{trail.error()});
        return [this, parent, path, saved, done] { done(told(parent, path, saved), true); };
    });
}
