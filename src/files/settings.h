#pragma once

#include "base/codepage.h"
#include "ini_file.h"
#include "model/instrument.h"

#include <QString>

#include <cstdint>

// The settings of kesta9_uc.ini, read once at start-up. A missing file, section or key gives the
// default of that setting.
struct Settings {
    static constexpr const char *kFileName = "kesta9_uc.ini";
    static constexpr uint32_t kDefaultMaxCells = 5;
    static constexpr uint32_t kMostCells = 255;

    QString vendorName = Instrument::vendorName();   // upper-cased
    QString productName = Instrument::productName(); // upper-cased
    // The same as the file writes them, before upper-casing.
    QString vendorNameGiven = Instrument::vendorName();
    QString productNameGiven = Instrument::productName();
    uint32_t maxCells = kDefaultMaxCells;
    QString lang = QStringLiteral("en");
    // The single-byte code page of .ucd files and of the instrument's texts.
    QString codePage = QString::fromLatin1(CodePage::kDefaultName);
    // The simulated instrument in place of USB, and the .ucd file that holds its memory.
    bool simulatorEnabled = false;
    QString simulatorFile;
    // How many simulated instruments ([Simulator] Count, 1 to kMostSimulated; anything else
    // gives 1): above 1 they arrive one after another, each leaving once written.
    static constexpr int kMostSimulated = 99999;
    int simulatorCount = 1;
    // The density range the plot of f(rho) shows at first, in g/cm3 ([Plot] Min, Max); a range
    // that does not read as two numbers, the first below the second, gives 0.6 to 2.0.
    double plotMin = 0.6;
    double plotMax = 2.0;
    // Read the cells back after a write that is done and compare them ([UC] Verify, default 1).
    bool verify = true;
    // The write log ([Log] Enabled, default 1; [Log] File, default the user's state folder).
    bool logEnabled = true;
    QString logFile;
    // The laboratory's rules for changes: every write needs a reason ([Log] Reason=required);
    // every write needs cells approved by someone else ([Write] Approval=required), the approvers'
    // keys in an OpenSSH allowed-signers file ([Write] Approvers, as the file writes it).
    bool reasonRequired = false;
    bool approvalRequired = false;
    QString approvers;
};

// Reads the settings in the order vendor, product, max, language, code page, simulator, plot,
// verify, log. A max below 0 or above 255 gives 5. An unknown code page name gives the default
// code page.
Settings ReadSettings(const IniFile &file);
