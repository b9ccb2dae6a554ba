#include "cli_options.h"

QString CliOption::spelled() const {
    const QString bare = QString::fromLatin1(name);
    return (bare.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + bare;
}

QString CliOption::synopsis() const {
    switch (value) {
    case Value::None:
        return spelled();
    case Value::Optional:
        return spelled() + QStringLiteral("[=") + QLatin1String(valueName) + u']';
    case Value::Required:
        break;
    }
    return spelled() + u' ' + QLatin1String(valueName);
}

namespace cli_option {
using Value = CliOption::Value;

const CliOption kCodepage{"codepage", Value::Required, "NAME",
                          "the code page of texts in files (default windows-1251, or the "
                          "settings' CodePage)"};
const CliOption kFormat{"format", Value::Required, "ucd|json",
                        "the format of '-' as IN or OUT (standard input or output): .ucd unless "
                        "json"};

const CliOption kMax{"max", Value::Required, "N",
                     "the number of cells the instrument holds, 0 to 255 (default 5; for a "
                     "transfer, the settings' max)"};
const CliOption kSim{"sim", Value::Optional, "FILE",
                     "the simulated instrument instead of USB, FILE its memory"};
const CliOption kSimLatency{"sim-latency", Value::Required, "MS",
                            "with --sim: its reply delay (default 2)"};
const CliOption kSimSplit{"sim-split", Value::Required, "N",
                          "with --sim: replies in reports of N bytes"};
const CliOption kSimFault{"sim-fault", Value::Required, "KIND@N",
                          "with --sim, repeatable: it misbehaves at command N from 0: silent, "
                          "refuse, garbage, late:MS, remove, store-other"};
const CliOption kSerial{"serial", Value::Required, "S",
                        "only the instrument with that serial (log: only its entries)"};
const CliOption kLog{"log", Value::Required, "FILE",
                     "the write log for this run (default the settings' one)"};

const CliOption kOut{"o", Value::Required, "OUT",
                     "the file to write: the cells read (instead of showing them), or the "
                     "report's PDF"};
const CliOption kCell{"cell", Value::Required, "K", "cell K, from 1"};
const CliOption kDensity{"density", Value::Required, "TEXT",
                         "the density edit's text (default 0.86670)"};
const CliOption kAllowEmpty{"allow-empty", Value::None, nullptr,
                            "an empty IN clears every cell of the instrument: it needs this"};
const CliOption kVerify{"verify", Value::None, nullptr,
                        "after the write, read the cells back and compare"};
const CliOption kLast{"last", Value::Required, "N", "only the last N entries"};
const CliOption kCheck{"check", Value::None, nullptr,
                       "check the chain of entries instead: each line holds the hash of the one "
                       "before"};
const CliOption kDegree{"degree", Value::Required, "N", "the degree of f(rho), 0 to 4 (default 4)"};
const CliOption kInto{"into", Value::Required, "FILE",
                      "also put the coefficients into cell K (--cell) of FILE"};
const CliOption kCount{"count", Value::Required, "N",
                       "stop after N instruments (default: with --sim, every simulated one)"};
const CliOption kSimInstruments{"sim-instruments", Value::Required, "N",
                                "with --sim: N simulated instruments (SIM00001 …) arriving one "
                                "after another, each leaving once written"};

const CliOption kGroup{"group", Value::Required, "NAME",
                       "the rule gives the instrument to the group NAME (for SSH, a service or a "
                       "script) instead of the user at the seat"};

const CliOption kVersion{"version", Value::None, nullptr, "the program's version"};
const CliOption kHelp{"help", Value::None, nullptr, "this text"};
} // namespace cli_option

const CliOptions &CommonOptions() {
    static const CliOptions options = {&cli_option::kCodepage, &cli_option::kFormat};
    return options;
}

const CliOptions &TransferOptions() {
    using namespace cli_option;
    static const CliOptions options = {&kMax,      &kSim,    &kSimLatency, &kSimSplit,
                                       &kSimFault, &kSerial, &kLog};
    return options;
}

CliOptions Joined(CliOptions first, const CliOptions &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const CliOptions &ProgramOptions() {
    static const CliOptions options = {&cli_option::kVersion, &cli_option::kHelp};
    return options;
}
