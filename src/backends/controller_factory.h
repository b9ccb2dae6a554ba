#pragma once

// Which HID controller the program uses: the simulated instrument (settings `[Simulator]
// Enabled=1`, the CLI's --sim), or several arriving in turn (`[Simulator] Count=N`, the CLI's
// --sim-instruments N), or the USB devices through hidapi. The window and the CLI choose here;
// the jobs below take whichever HidController they are given.

#include "base/codepage.h"
#include "base/result.h"
#include "device/hid_access.h"
#include "device/sim/sim_controller.h"

#include <QString>

#include <memory>

struct Settings;

struct ControllerChoice {
    bool simulated = false;
    SimSettings simulator;
    // The simulated instrument's memory, a .ucd file (empty: none).
    QString memoryFile;
    // How many simulated instruments.
    int instruments = 1;
    // They arrive in turn (SimController), each with a memory of its own that starts from the
    // memory file's cells; the file is only read. Otherwise the one simulated instrument keeps
    // its memory in the file, saved after each store.
    bool inTurn = false;
    // USB: what a device that cannot be opened is told with (UsbAccessHint in the program's
    // language).
    QString accessHint;
};

// The choice the settings make: the simulated instruments of `[Simulator]` (their memory file
// relative to `settingsDir`, the settings file's folder), else USB.
ControllerChoice ControllerChoiceOf(const Settings &settings, const QString &settingsDir);

// The controller, named "HidController". Fails when the simulated instrument's memory file exists
// but cannot be read.
Result<std::unique_ptr<HidController>> MakeHidController(const ControllerChoice &choice,
                                                         const CodePage &page);
