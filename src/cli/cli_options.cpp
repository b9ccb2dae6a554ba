/*
 * Defines the option objects, the lists that group them and the spelling the usage shows. Commands
 * and lists hold pointers to these objects, so an option has one definition however many lists
 * name it. Parsing compares the name, while synopsis() builds its text from the name, the kind of
 * value and the placeholder. The shared lists are built on first call and live until the program
 * ends.
 */
#include "cli_options.h"

QString CliOption::spelled() const {
    const QString bare = QString::fromLatin1(name);
    // The length of the name alone decides: "o" becomes "-o" and "max" becomes "--max". This
    // matches ParseCliArgs, which takes a two-character argument with one dash as a short option.
    return (bare.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + bare;
}

QString CliOption::synopsis() const {
    switch (value) {
    case Value::None:
        return spelled();
    case Value::Optional:
        // The '=' is part of the form shown because the parser never takes the next argument for
        // an optional value: in "--sim FILE" the FILE becomes a positional argument.
        return spelled() + QStringLiteral("[=") + QLatin1String(valueName) + u']';
    case Value::Required:
        break;
    }
    // Reached only for Required, giving for example "--max N".
    return spelled() + u' ' + QLatin1String(valueName);
}

namespace {
// An option of each kind: a flag has no value and so no placeholder; the others always have one.
constexpr CliOption Flag(const char *name, const char *help) {
    // The null placeholder is never read, since synopsis() returns before using it for None. A
    // flag counts as given by its presence, so has() is true for "--verify=no" too.
    return {name, CliOption::Value::None, nullptr, help};
}
constexpr CliOption Valued(const char *name, const char *valueName, const char *help) {
    return {name, CliOption::Value::Required, valueName, help};
}
constexpr CliOption MaybeValued(const char *name, const char *valueName, const char *help) {
    return {name, CliOption::Value::Optional, valueName, help};
}
} // namespace

namespace cli_option {
// These constants get external linkage from the extern declarations in the header; without that
// include, const at namespace scope would keep them local to this file. Their initializers are
// constant expressions, so they are ready before any dynamic initialization runs.
const CliOption kCodepage =
    Valued("codepage", "NAME",
           "the code page of texts in files (default windows-1251, or the settings' CodePage)");
const CliOption kFormat =
    Valued("format", "ucd|json",
           "the format of '-' as IN or OUT (standard input or output): .ucd unless json");

// The range and the default are help text only: ParseCliArgs stores whatever text is given,
// unchecked.
const CliOption kMax = Valued("max", "N",
                              "the number of cells the instrument holds, 0 to 255 (default 5; for "
                              "a transfer, the settings' max)");
// A bare "--sim" gives has() true and value() empty; "--sim=FILE" gives both. Code that asks only
// for value() would miss the bare form.
const CliOption kSim =
    MaybeValued("sim", "FILE", "the simulated instrument instead of USB, FILE its memory");
const CliOption kSimLatency =
    Valued("sim-latency", "MS", "with --sim: its reply delay (default 2)");
const CliOption kSimSplit = Valued("sim-split", "N", "with --sim: replies in reports of N bytes");
// For a repeatable option values() must be used, as value() returns just the last one given.
const CliOption kSimFault = Valued("sim-fault", "KIND@N",
                                   "with --sim, repeatable: it misbehaves at command N from 0: "
                                   "silent, refuse, garbage, late:MS, remove, store-other");
const CliOption kSimFaultBefore =
    Valued("sim-fault-before", "KIND@N",
           "with --sim, repeatable: as --sim-fault, at command N of the reading of what the "
           "instrument holds before the write");
const CliOption kReason =
    Valued("reason", "TEXT", "why the cells are written, kept in the write log (one line)");
const CliOption kSerial =
    Valued("serial", "S", "only the instrument with that serial (log: only its entries)");
const CliOption kLog =
    Valued("log", "FILE", "the write log for this run (default the settings' one)");

const CliOption kOut = Valued(
    "o", "OUT", "the file to write: the cells read (instead of showing them), or the report's PDF");
const CliOption kCell = Valued("cell", "K", "cell K, from 1");
const CliOption kDensity = Valued("density", "TEXT", "the density edit's text (default 0.86670)");
const CliOption kAllowEmpty =
    Flag("allow-empty", "an empty IN clears every cell of the instrument: it needs this");
const CliOption kVerify = Flag("verify", "after the write, read the cells back and compare");
const CliOption kMeaning =
    Valued("meaning", "reviewed|approved", "what the approval says of the cells");
const CliOption kKey = Valued("key", "FILE",
                              "the approver's SSH private key (default ~/.ssh/id_ed25519, "
                              "id_ecdsa or id_rsa)");
const CliOption kEntry =
    Valued("entry", "HASH", "the write-log entry whose line has this hash (log --format csv)");
const CliOption kLast = Valued("last", "N", "only the last N entries");
const CliOption kCheck =
    Flag("check", "check the chain of entries instead: each line holds the hash of the one before");
const CliOption kChanges =
    Flag("changes", "with --serial: what each write changed, cell K FIELD: BEFORE | WRITTEN");
const CliOption kTrail =
    Flag("trail", "the whole write log on paper instead: every entry, oldest first, the chain's "
                  "verdict and lines for the reviewer's signature");
const CliOption kSince = Valued("since", "DATE",
                                "with --trail: only entries made on DATE (YYYY-MM-DD, this "
                                "computer's clock) or later");
const CliOption kUntil =
    Valued("until", "DATE", "with --trail: only entries made on DATE (its whole day) or earlier");
const CliOption kDegree = Valued("degree", "N", "the degree of f(rho), 0 to 4 (default 4)");
const CliOption kInto =
    Valued("into", "FILE", "also put the coefficients into cell K (--cell) of FILE");
const CliOption kCount =
    Valued("count", "N", "stop after N instruments (default: with --sim, every simulated one)");
// This help holds a character outside ASCII, so it needs decoding as UTF-8, whereas name and
// valueName are read as Latin-1 above.
const CliOption kSimInstruments = Valued("sim-instruments", "N",
                                         "with --sim: N simulated instruments (SIM00001 …) "
                                         "arriving one after another, each leaving once written");

const CliOption kGroup = Valued("group", "NAME",
                                "the rule gives the instrument to the group NAME (for SSH, a "
                                "service or a script) instead of the user at the seat");

const CliOption kVersion = Flag("version", "the program's version");
const CliOption kHelp = Flag("help", "this text");
} // namespace cli_option

const CliOptions &CommonOptions() {
    static const CliOptions options = {&cli_option::kCodepage, &cli_option::kFormat};
    return options;
}

const CliOptions &TransferOptions() {
    using namespace cli_option;
    // Leaves out kSimFaultBefore, which only WriteOptions() adds, so a command that takes just
    // this list rejects it as unknown.
    static const CliOptions options = {&kMax,      &kSim,    &kSimLatency, &kSimSplit,
                                       &kSimFault, &kSerial, &kLog};
    return options;
}

const CliOptions &WriteOptions() {
    using namespace cli_option;
    // Nine entries: the two named here, then the seven of the transfer. The static keeps the
    // joined vector alive for the reference returned.
    static const CliOptions options = Joined({&kReason, &kSimFaultBefore}, TransferOptions());
    return options;
}

// `first` is taken by value, so the caller's list stays as it was and even Joined(x, x) is sound.
// Duplicates are kept.
CliOptions Joined(CliOptions first, const CliOptions &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const CliOptions &ProgramOptions() {
    // No other list here holds these two, so ParseCliArgs accepts --help only when the table it is
    // given includes them.
    static const CliOptions options = {&cli_option::kVersion, &cli_option::kHelp};
    return options;
}
