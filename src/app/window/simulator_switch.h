#pragma once

// Instrument > Simulated instrument: the simulated instrument stands in for USB while the item is
// checked, so that a newcomer without an instrument can try every command. Not while a job runs;
// never kept between runs (the settings' [Simulator] chooses how the program starts). The title
// and the status bar say which is in use.

#include "files/language_texts.h"

#include <QObject>

class QAction;
class StatusLine;
class WindowFiles;
class WindowInstrument;

// Threads: the window's thread.
class SimulatorSwitch : public QObject {
    Q_OBJECT

public:
    SimulatorSwitch(QAction *item, WindowInstrument &instrument, WindowFiles &files,
                    StatusLine &status);
    void applyLanguage(const LanguageTexts &language) { texts = language; }
    // The item shows what the instrument uses once it has started.
    void follow();

private:
    void toggled(bool simulated);

    QAction *item;
    WindowInstrument &instrument;
    WindowFiles &files;
    StatusLine &status;
    LanguageTexts texts;
};
