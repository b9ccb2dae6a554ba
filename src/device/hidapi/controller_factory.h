#pragma once

// Which HID controller the program uses: the simulated instrument (settings `[Simulator]
// Enabled=1`, the CLI's --sim) or the USB devices through hidapi.

#include "base/result.h"
#include "device/hid_access.h"
#include "device/sim/sim_instrument.h"
#include "files/codepage.h"

#include <QString>

#include <memory>

struct ControllerChoice {
    bool simulated = false;
    SimSettings simulator;
    // The simulated instrument's memory, a .ucd file (empty: none).
    QString memoryFile;
};

// The controller, named "HidController". Fails when the simulated instrument's memory file exists
// but cannot be read.
Result<std::unique_ptr<HidController>> MakeHidController(const ControllerChoice &choice,
                                                         const CodePage &page);
