#pragma once

#include "files/codepage.h"
#include "hid_access.h"
#include "sim_instrument.h"

#include <QString>

#include <memory>

// Which HID controller to use: the simulated instrument (settings `[Simulator] Enabled=1`, the
// CLI's --sim) or the USB devices through hidapi.
struct ControllerChoice {
    bool simulated = false;
    SimSettings simulator;
    // The simulated instrument's memory, a .ucd file (empty: none).
    QString memoryFile;
};

struct MadeController {
    std::unique_ptr<HidController> controller;
    // The memory file exists but cannot be read; the simulated instrument then starts empty.
    QString memoryError;
};

MadeController MakeHidController(const ControllerChoice &choice, const CodePage &page);
