#pragma once

// Instrument > Station mode in the window: the station's window, and a run begun with a copy of
// the working list once the operator agrees to what it will write.

#include "files/language_texts.h"
#include "window_context.h"

#include <QObject>

class StationDialog;
class WindowInstrument;

// Threads: the window's thread.
class WindowStation : public QObject {
    Q_OBJECT

public:
    WindowStation(const WindowContext &window, WindowInstrument &instrument);
    // The dialog it made goes with it: it shows what this part holds.
    ~WindowStation() override;
    void applyLanguage(const LanguageTexts &language) { texts = language; }

    void show();
    StationDialog *dialog() const { return stationDialog; }

private:
    // Begins a run once the operator agrees; what the run writes, or empty when none began.
    QString start();

    WindowContext window;
    WindowInstrument &instrument;
    LanguageTexts texts;
    StationDialog *stationDialog = nullptr;
};
