#pragma once

// File > Export PDF... and History's Export PDF...: a record on paper of the working list or of
// one logged write, in the window's language, saved where the operator chooses and told in the
// status bar.

#include "files/language_texts.h"
#include "files/write_log.h"
#include "files/write_log_chain.h"
#include "window_context.h"

#include <QString>

class QWidget;
struct PdfRecord;

// Threads: the window's thread.
class WindowRecords {
public:
    explicit WindowRecords(const WindowContext &window);

    void applyLanguage(const LanguageTexts &language) { texts = language; }
    // The densities each cell's plot spans: the settings' plot range.
    void setPlotRange(double from, double to);
    // The write log, which no record replaces.
    void setWriteLog(const QString &path) { writeLog = path; }

    // The working list; when it differs from its file, the record says so beside the file's name.
    void exportList();
    // A logged write, its line's hash and what the chain says of it; `parent` is the window that
    // asks (the history).
    void exportEntry(QWidget *parent, const WriteLogEntry &entry, const QString &hash,
                     const EntryChain &chain);

private:
    void save(QWidget *parent, PdfRecord &record);

    WindowContext window;
    LanguageTexts texts;
    double plotFrom = 0.6;
    double plotTo = 2.0;
    QString writeLog;
};
