#pragma once

// File > Export PDF... and History's Export PDF...: a record on paper of the working list or of
// one logged write, in the window's language, saved where the operator chooses and told in the
// status bar (and, for History's, in the history too). Both offer one folder: the one a record
// went to last, else the one a list's file was opened from or saved to last, else the documents.

#include "base/background_work.h"
#include "files/language_texts.h"
#include "files/write_log.h"
#include "files/write_log_chain.h"
#include "window_context.h"

#include <QString>

#include <functional>

class QWidget;
struct PdfRecord;

// Threads: the window's thread.
class WindowRecords {
public:
    // `appDir` is the program's folder, ending with a separator (a Data folder beside it is
    // offered before the documents, as Open and Save do).
    WindowRecords(const WindowContext &window, const QString &appDir);

    void applyLanguage(const LanguageTexts &language) { texts = language; }
    // The densities each cell's plot spans: the settings' plot range.
    void setPlotRange(double from, double to);
    // The write log, which no record replaces.
    void setWriteLog(const QString &path) { writeLog = path; }

    // The working list; when it differs from its file, the record says so beside the file's name.
    void exportList();
    // A logged write, its line's hash and what the chain says of it; `parent` is the window that
    // asks (the history), over which an error is told. What became of the record, as the status
    // bar tells it (saved where, or why not); empty when no file was chosen.
    QString exportEntry(QWidget *parent, const WriteLogEntry &entry, const QString &hash,
                        const EntryChain &chain);

    // The trail on paper of the whole write log at `log` (History > Print the trail...): asks
    // where, then reads the log and prints it away from the window's thread, so that a long log
    // holds nothing up. `told` hears where it is being printed, then, `ended`, what became of it
    // as exportEntry tells it (empty: no file was chosen).
    using Told = std::function<void(const QString &told, bool ended)>;
    void exportTrail(QWidget *parent, const QString &log, Told told);

private:
    QString save(QWidget *parent, PdfRecord &record);
    // The PDF file a record goes to, named `named` at first, asked for over `parent`; empty
    // when none was chosen.
    QString askPath(QWidget *parent, const QString &named);
    // Tells what became of a record saved (or not) at `path`.
    QString told(QWidget *parent, const QString &path, const Result<void> &saved);
    // The folder a record is offered in.
    QString recordFolder() const;

    WindowContext window;
    QString appDir;
    QString lastRecordFolder; // the folder a record was saved in last
    LanguageTexts texts;
    double plotFrom = 0.6;
    double plotTo = 2.0;
    QString writeLog;
    BackgroundWork work; // the trail's reading and printing
};
