#pragma once

// Instrument > History of writes in the window: the history's window over the write log, its
// Load putting an entry's cells into the working list as one step of the list's history, its
// Compare comparing them with the instrument, its Export PDF... the entry's record. It follows
// the log as writes are appended.

#include "files/language_texts.h"
#include "window_context.h"

#include <QObject>

class HistoryDialog;
class WindowInstrument;
class WindowRecords;
struct WriteLogEntry;

// Threads: the window's thread.
class WindowHistory : public QObject {
    Q_OBJECT

public:
    WindowHistory(const WindowContext &window, WindowInstrument &instrument,
                  WindowRecords &records);
    // The dialog it made goes with it: it shows what this part holds.
    ~WindowHistory() override;
    void applyLanguage(const LanguageTexts &language) { texts = language; }

    // Shown the first time, it reads the log; shown again, it reads it anew as the file holds it
    // now and checks its chain from the start.
    void show();
    HistoryDialog *dialog() const { return historyDialog; }

private:
    void load(const WriteLogEntry &entry);
    void compare(const WriteLogEntry &entry);

    WindowContext window;
    WindowInstrument &instrument;
    WindowRecords &records;
    LanguageTexts texts;
    HistoryDialog *historyDialog = nullptr;
    bool compareUsable = false;
};
