#pragma once

// The options of kesta9-uc-cli, each defined once: its name, whether it takes a value and its
// help. Commands refer to these definitions; the parser, the usage text and the checks of the
// bash completion and the man page all read them.

#include <QString>

#include <vector>

struct CliOption {
    enum class Value {
        None,     // a bare flag (a value after '=' is taken and ignored)
        Optional, // a flag that may carry a value after '=': --sim[=FILE]
        Required, // "--name VALUE" or "--name=VALUE"
    };
    const char *name; // without dashes; a single letter is written "-o"
    Value value;
    const char *valueName; // the value's placeholder in the usage; nullptr for None
    const char *help;

    bool takesValue() const { return value == Value::Required; }
    // "--max" or "-o".
    QString spelled() const;
    // "--max N", "--sim[=FILE]", "-o OUT", "--verify".
    QString synopsis() const;
};

using CliOptions = std::vector<const CliOption *>;

namespace cli_option {
// Options of the files every command reads or writes.
extern const CliOption kCodepage;
extern const CliOption kFormat;

// The instrument: which one, how many cells, the simulated one and its faults, the write log.
extern const CliOption kMax;
extern const CliOption kSim;
extern const CliOption kSimLatency;
extern const CliOption kSimSplit;
extern const CliOption kSimFault;
extern const CliOption kSimFaultBefore;
extern const CliOption kSerial;
extern const CliOption kLog;

// Options of single commands.
extern const CliOption kOut;
extern const CliOption kCell;
extern const CliOption kDensity;
extern const CliOption kAllowEmpty;
extern const CliOption kVerify;
extern const CliOption kReason;
extern const CliOption kEntry;
extern const CliOption kMeaning;
extern const CliOption kKey;
extern const CliOption kLast;
extern const CliOption kCheck;
extern const CliOption kChanges;
extern const CliOption kTrail;
extern const CliOption kSince;
extern const CliOption kUntil;
extern const CliOption kDegree;
extern const CliOption kInto;
extern const CliOption kGroup;
extern const CliOption kCount;
extern const CliOption kSimInstruments;

// Options of the program itself, standing anywhere on the command line.
extern const CliOption kVersion;
extern const CliOption kHelp;
} // namespace cli_option

// The options every command takes: --codepage and --format.
const CliOptions &CommonOptions();
// The options of a read, write or verify of the instrument.
const CliOptions &TransferOptions();
// The options of a write: the transfer's, the reason and the faults of the reading before.
const CliOptions &WriteOptions();
// `first`, then `second`.
CliOptions Joined(CliOptions first, const CliOptions &second);
// --version and --help.
const CliOptions &ProgramOptions();
