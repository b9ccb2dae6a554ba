#pragma once

// Instrument > Station mode: the working list, as it stood at Start, written into instrument
// after instrument as they are attached or plugged in, each read back and logged. A line names
// the instruments attached, before Start too, and during a run asks for the next one, or says
// that the simulated instruments have all had their turn. A row per serial tells when its write
// ended, how, and whether the instrument read back the same cells, coloured and sounded by that; a
// count sums the run up; Stop ends it; Write again writes the instrument of the selected row once
// more.

#include "files/language_texts.h"
#include "jobs/station.h"

#include <QDialog>
#include <QSet>

#include <functional>

class HidDevice;
class QLabel;
class QPushButton;
class QTableWidget;
class WindowDialogs;

// Asks, when something is closed while the station writes an instrument, whether to wait for the
// write under way or stop it, as for a running write; a run that only waits for an instrument
// ends without a question. Wait ends the run once that write has ended, Stop cuts it
// short; for either, `closeWhenEnded` is set first, so that the run's end (which Stop may bring at
// once) finds it. Cancel leaves the run and the flag as they are.
void AskToEndStation(QWidget *parent, WindowDialogs &dialogs, Station &station,
                     bool &closeWhenEnded);

// Threads: the window's thread, like the station it shows.
class StationDialog : public QDialog {
    Q_OBJECT

public:
    // `start` begins a run with the working list, asking the operator what it must first; it
    // tells what the run writes (for the line above the table), empty when no run began.
    // `transfers` are those the station drives: their instruments are named as they come and go.
    StationDialog(QWidget *parent, const LanguageTexts &texts, WindowDialogs &dialogs,
                  Station &station, const Transfers &transfers, std::function<QString()> start);

protected:
    // Closing while the station runs asks, as closing the window does during a write: Wait ends
    // the run once the write under way has ended, Stop cuts it short, Cancel goes on.
    void closeEvent(QCloseEvent *event) override;
    // Escape asks in the same way.
    void reject() override;

private:
    // True when nothing runs; else asks whether to wait or stop, and hides once the run ended.
    bool mayClose();
    void startClicked();
    void writeBegins(const QString &serial);
    void rowAdded(const StationRow &row);
    void alreadyWritten(const QString &serial);
    void ended();
    void writeAgain();
    // The row of `serial`, -1 when there is none.
    int rowOf(const QString &serial) const;
    // The row of `serial`, added at the end when there is none.
    int takeRow(const QString &serial);
    void setRow(int row, const QString &time, const QString &outcome, const QString &verification,
                const QColor &colour);
    void updateButtons();
    void updateCount();
    // The instruments attached (but `gone`, which is going away), and during a run what comes
    // next.
    void updateAttached(const HidDevice *gone = nullptr);
    // How many simulated instruments there are, once every one has had its write in this run
    // (no further one will come); 0 before, and for instruments on USB.
    int simulatedAllDone() const;
    QString text(const char *key) const;

    const LanguageTexts &texts;
    WindowDialogs &dialogs;
    Station &station;
    const Transfers &transfers;
    std::function<QString()> start;
    QLabel *listLabel;
    QLabel *attachedLabel;
    QTableWidget *table;
    QLabel *countLabel;
    QLabel *noticeLabel;
    QPushButton *startButton;
    QPushButton *stopButton;
    QPushButton *againButton;
    QPushButton *closeButton;
    bool closeWhenEnded = false;
    bool newRun = false;       // a run is beginning: the last run's rows go before its first
    QSet<QString> writesEnded; // the serials whose write has ended in this run
};
