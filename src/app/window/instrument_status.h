#pragma once

// The instrument in the status bar: the device panel naming the instrument in use (or none, or
// why a device cannot be used), and, with several instruments attached, the chooser of the one
// in use. It follows the transfers' arrivals, removals and access notices.

#include <QObject>

#include <functional>

class HidDevice;
class QComboBox;
class StatusLine;
class Transfers;

// Threads: the window's thread.
class InstrumentStatus : public QObject {
    Q_OBJECT

public:
    // `appDir` tells whether the packaged udev rule is installed (what an access notice says);
    // `busy` is true while a transfer runs, which keeps its instrument.
    InstrumentStatus(StatusLine &status, Transfers &transfers, const QString &appDir,
                     std::function<bool()> busy);
    // The chooser usable or greyed (while the station runs, the instrument is its own); it
    // shows the instruments attached again.
    void setChooserEnabled(bool enabled);

private:
    void HidControllerArrival(HidDevice *device);
    void HidControllerRemoval();
    void updateChooser();
    void choose(int index);
    void showAccessProblem(const QString &message);
    void showAccessProblemGone();

    StatusLine &status;
    Transfers &transfers;
    QString appDir;
    std::function<bool()> busy;
    QComboBox *InstrumentBox = nullptr;
};
