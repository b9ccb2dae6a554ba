#pragma once

// The instrument in the window: the transfers and their worker, the chooser of instruments and
// the access notices, Read, Write (verified and logged) and Compare with their outcomes, station
// mode and the history of writes. The window's handlers start them; this part tells their ends.

#include "files/codepage.h"
#include "files/language_texts.h"
#include "files/write_log_chain.h"
#include "jobs/logged_write.h"
#include "jobs/transfers.h"
#include "window_context.h"

#include <QObject>

#include <functional>

struct Settings;
class HistoryDialog;
class QComboBox;
class Station;
class StationDialog;
class WriteSignalGuard;

// Threads: the window's thread. The worker reaches the instrument only through the instrument
// link's SendCommand and TakeReply, which it has run on this thread; the window never waits for
// it, and learns a job's end from the transfers.
class WindowInstrument : public QObject {
    Q_OBJECT

public:
    // Where the instrument's cells go and what a write does, from the settings.
    struct Setup {
        QString appDir;
        QString settingsDir;
        CodePage codePage = CodePage::defaultPage();
        uint32_t maxCells = 0;
        bool verifyWrites = true;
        QString writeLog;
        QString writeLogProblem;
    };

    // `showList`: the list was changed as a whole (the history's Load): the window shows it.
    WindowInstrument(const WindowContext &window, std::function<void()> showList);
    void applyLanguage(const LanguageTexts &texts);
    // The simulated instrument when the settings ask for it, else USB; the worker runs while an
    // instrument is checked out.
    void start(const Settings &settings, const Setup &setup);
    // A job abandoned here may leave the instrument half written: the log says so before the
    // worker is joined.
    void stop();

    // The controller, the instrument link and the worker, wired together.
    const Transfers &transfers() const { return *cellTransfers; }
    InstrumentLink &link() const { return cellTransfers->link(); }
    // From the hand-over of a job until its outcome is shown (a write's after its log entry), and
    // while the station runs.
    bool isTransferRunning() const;
    bool isStationRunning() const;
    // The settings chose the simulated instrument.
    bool isSimulated() const { return simulated; }

    // Read, Write and Compare of the working list; nothing starts while a job runs. Write asks
    // first, with what the write will do.
    void read();
    void write();
    void compare();
    // How the write ended, once its log entry is on disk.
    void showWriteOutcome(const LoggedWriteEnd &end);
    // The instrument in use, or none, in the status bar; its commands usable or not.
    void showArrival(HidDevice *device);
    void showRemoval();

    // Instrument > Station mode and History of writes.
    void showStation();
    StationDialog *stationView() const { return stationDialog; }
    void showHistory();
    // What History's Export PDF... does with the entry selected, its line's hash and what the
    // chain says of it, the history as the window that asks.
    std::function<void(QWidget *, const WriteLogEntry &, const QString &, const EntryChain &)>
        exportRecord;
    HistoryDialog *historyView() const { return historyDialog; }

    // Whether the window may close now: asks about a running transfer or station (Wait closes it
    // once the job has ended). Asked to end by a signal or the logout, it asks nothing: the
    // window closes once the write under way has ended and is logged.
    bool mayClose(bool endingAsAsked);
    // The station writes no further instrument; true when a write under way is waited for
    // before the window closes.
    bool finishBeforeClosing();
    // 128 + the signal that cut a write short, else 0.
    int exitStatus() const;

signals:
    void instrumentArrived(HidDevice *device);
    void instrumentRemoved(HidDevice *device);
    void readDone(const TransferResult &result);
    void writeDone(const LoggedWriteEnd &end);
    // The progress of a job: from its hand-over to its end.
    void transferBegan();
    void transferEnded();
    // Read, Write and Compare usable or not.
    void transfersEnabled(bool enabled);
    // SIGINT, SIGTERM or SIGHUP: the window ends as a close answered "Wait".
    void endRequested();
    // Closing waited for the job that has now ended: the window closes.
    void closeNow();

private:
    void updateInstrumentChooser();
    void chooseInstrument(int index);
    void showAccessProblem(const QString &message);
    void showAccessProblemGone();
    void setTransfersEnabled(bool enabled);
    void transferBegins();
    void transferEnds();
    void compareDone(const TransferResult &result);
    // A write of the list handed over at history index `startedAt` has ended: the list is no
    // longer modified when the instrument now holds it as it stands.
    void listWritten(const TransferResult &result, int startedAt);
    // The Write question with what the write will do below it; `where` names the instruments the
    // cells go to.
    QString writeQuestion(const QString &where) const;
    // Begins a station run with a copy of the working list, once the operator agrees; what the
    // run writes, or empty when none began.
    QString startStation();
    void stationEnded();
    void refreshHistory();
    void loadFromHistory(const WriteLogEntry &entry);
    void compareWithHistory(const WriteLogEntry &entry);
    // Shows the differences of the working list (or the list written) from the instrument's.
    void showDifferences(const QString &text, const std::vector<CellDifference> &differences);

    WindowContext window;
    std::function<void()> showList;
    Setup setup;
    LanguageTexts texts;
    QStringList differenceHeaders;
    Transfers *cellTransfers = nullptr;
    // Write's write: the cells written, read back, compared and logged before it is told.
    LoggedWrite *windowWrite = nullptr;
    WriteSignalGuard *signalGuard = nullptr;
    Station *station = nullptr;
    StationDialog *stationDialog = nullptr;
    HistoryDialog *historyDialog = nullptr;
    QComboBox *InstrumentBox = nullptr;
    bool transfersUsable = false;
    bool simulated = false;
    // The history index when the running write was handed over.
    int writeStartedAt = -1;
    int stationStartedAt = -1;
    // Closing was asked to wait for the running job.
    bool closeWhenTransferEnds = false;
};
