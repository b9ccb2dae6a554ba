#pragma once

// The instrument in the window: the transfers and their worker, Read, Write (verified and
// logged) and Compare with their outcomes, and the station's writes, which share the transfers.
// The device panel of the status bar and the chooser of instruments are instrument_status.h's;
// the station's window is window_station.h's, the history of writes window_history.h's.

#include "base/codepage.h"
#include "files/language_texts.h"
#include "files/program_files.h"
#include "jobs/logged_write.h"
#include "jobs/transfers.h"
#include "window_context.h"

#include <QObject>

struct Settings;
class InstrumentStatus;
class StandInController;
class Station;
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
        // The laboratory's rules for changes: a reason, cells approved by someone else.
        ChangeRules rules;
    };

    explicit WindowInstrument(const WindowContext &window);
    void applyLanguage(const LanguageTexts &language) { texts = language; }
    // The simulated instrument when the settings ask for it, else USB; the worker runs while an
    // instrument is checked out.
    void start(const Settings &settings, const Setup &setup);
    // A job abandoned here may leave the instrument half written: the log says so before the
    // worker is joined.
    void stop();

    // The controller, the instrument link and the worker, wired together; the station's job,
    // which shares them; what tells which signal cut a write short (and asks the window to end).
    const Transfers &transfers() const { return *cellTransfers; }
    Station &station() const { return *stationJob; }
    const WriteSignalGuard &signalGuard() const { return *guard; }
    const Setup &setup() const { return given; }
    // From the hand-over of a job until its outcome is shown (a write's after its log entry), and
    // while the station runs.
    bool isTransferRunning() const;
    // The simulated instrument is in use: the settings chose it, or it stands in for USB.
    bool isSimulated() const;

    // Read and Write of the working list, Compare of `cells` with the instrument's; nothing
    // starts while a job runs. Write asks first, with what the write will do.
    void read();
    void write();
    void compare(const Measurand_list &cells);
    // Begins a station run with `cells`; false when none began. `file` is the file they came
    // from (empty: none), `reason` why they are written (one for the run).
    bool startStation(const Measurand_list &cells, const QString &file, const QString &reason);
    // Writes back what the instrument held before the write of `entry` (whose line's hash is
    // `hash`), into that instrument only, read back and logged as a restore; asks first, with a
    // line for the reason, and when that clears every cell. `parent` is where it asks.
    void restore(const WriteLogEntry &entry, const QString &hash, QWidget *parent);
    // Whether the laboratory's rules let this user write `cells`: fails with the words of the
    // refusal, which are told in the status line and in a box over `parent`.
    Result<void> changeAllowed(const Measurand_list &cells, QWidget *parent);

    // Whether the window may close now: asks about a running transfer or station (Wait closes it
    // once the job has ended). Asked to end by a signal or the logout, it asks nothing: the
    // window closes once the write under way has ended and is logged.
    bool mayClose(bool endingAsAsked);
    // The station writes no further instrument; true when a write under way is waited for
    // before the window closes.
    bool finishBeforeClosing();

signals:
    // A job was handed over (true), or it has ended and its outcome is told (false).
    void transferRunning(bool running);
    // A write's line has been appended to the write log (the window's or the station's).
    void logAppended();
    // Read, Write and Compare usable or not: an instrument is in use and no station runs.
    void transfersEnabled(bool enabled);
    // Closing waited for the job that has now ended: the window closes.
    void closeNow();

private:
    void updateEnabled();
    void setRunning(bool running);
    // How the write ended, once its log entry is on disk.
    void UserDataWriteDone(const LoggedWriteEnd &end);
    void compareDone(const TransferResult &result);
    void stationEnded();

    WindowContext window;
    Setup given;
    LanguageTexts texts;
    Transfers *cellTransfers = nullptr;
    InstrumentStatus *deviceStatus = nullptr;
    // Write's write: the cells written, read back, compared and logged before it is told.
    LoggedWrite *windowWrite = nullptr;
    WriteSignalGuard *guard = nullptr;
    Station *stationJob = nullptr;
    StandInController *standIn = nullptr; // the transfers' controller
    // The history index when the running write was handed over.
    int writeStartedAt = -1;
    int stationStartedAt = -1;
    // Closing was asked to wait for the running job.
    bool closeWhenTransferEnds = false;
};
