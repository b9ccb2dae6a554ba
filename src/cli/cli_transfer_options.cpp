/*
 * Turns the parsed command line and the settings into the request a transfer runs on, and a
 * finished write into the command's outcome. TransferRequestFor puts together the settings, the
 * code page and the instrument that controllerChoice picks; WriteRequestFor gathers what a write
 * records besides its cells. Bad option values are thrown as UsageError while the request is being
 * built, so before a transfer can use it; a refused or failed write comes back as an error in a
 * Result instead.
 */
#include "cli_transfer_options.h"

#include "backends/usb_access.h"
#include "base/number_text.h"
#include "base/platform.h"
#include "cli_text.h"
#include "files/file_io.h"
#include "files/language_texts.h"
#include "jobs/approvals.h"
#include "model/message_texts.h"
#include "protocol/cells_hash.h"

#include <QFileInfo>

#include <algorithm>
#include <map>

namespace {
// The value of option `option` as a whole number within [least, most], else bad usage with
// `complaint`; nothing when the option is not given.
std::optional<int32_t> numberOption(const CliArgs &args, const CliOption &option, int32_t least,
                                    int32_t most, const char *complaint) {
    const std::optional<QString> text = args.value(option);
    if (!text)
        return std::nullopt;
    const std::optional<int32_t> value = ParseInteger(*text);
    // Text that is no integer and a number out of range end in the same complaint, so `complaint`
    // has to name the range itself.
    if (!value || *value < least || *value > most)
        throw UsageError(complaint);
    return value;
}

// The faults that `option` (--sim-fault, --sim-fault-before) asks for, by command.
std::map<int, SimReply> faultsOf(const CliArgs &args, const CliOption &option) {
    std::map<int, SimReply> faults;
    for (const QString &text : args.values(option)) {
        const auto fault = ParseSimFault(text);
        if (!fault)
            throw UsageError("--" + std::string(option.name) +
                             " takes KIND@N: silent, refuse, garbage, late:MS, remove or "
                             "store-other, at command N from 0 (not '" +
                             text.toStdString() + "')");
        // One command has one fault: of two given for the same number the later in the list wins,
        // so garbage@2 followed by silent@2 leaves silent.
        faults[fault->first] = fault->second;
    }
    return faults;
}

ControllerChoice controllerChoice(const CliContext &context) {
    using namespace cli_option;
    const CliArgs &args = context.args;
    // --sim, or the settings' simulator (its file relative to the settings' folder).
    ControllerChoice choice = ControllerChoiceOf(context.settings, context.settingsDir);
    // The CLI speaks English: scripts read it.
    choice.accessHint = UsbAccessHint(EnglishTexts().messages);
    // --sim replaces the settings' choice: its own memory file, or an empty name when none is
    // given, and a single instrument. This has to come before the check below, which needs the
    // final choice.simulated, and before --sim-instruments, which sets the count and inTurn anew.
    if (args.has(kSim)) {
        choice.simulated = true;
        choice.memoryFile = args.value(kSim).value_or(QString());
        choice.instruments = 1;
        choice.inTurn = false;
    }
    // The test is on choice.simulated, not on --sim itself, so these options also work when the
    // settings turn the simulator on. With a real instrument they are bad usage instead of being
    // ignored.
    for (const CliOption *option :
         {&kSimLatency, &kSimSplit, &kSimFault, &kSimFaultBefore, &kSimInstruments}) {
        if (!choice.simulated && args.has(*option))
            throw UsageError(std::string("--") + option->name + " goes with --sim");
    }
    if (const auto ms = numberOption(args, kSimLatency, 0, 60000,
                                     "--sim-latency takes milliseconds from 0 to 60000"))
        choice.simulator.latencyMs = *ms;
    if (const auto count =
            numberOption(args, kSimInstruments, 1, Settings::kMostSimulated,
                         "--sim-instruments takes a number of instruments from 1 to 99999")) {
        // A line of instruments, also of one: each keeps its own memory, the file is only read.
        choice.instruments = *count;
        choice.inTurn = true;
    }
    if (const auto bytes = numberOption(args, kSimSplit, 1, 64,
                                        "--sim-split takes a number of bytes from 1 to 64"))
        choice.simulator.splitReplyBytes = *bytes;
    std::map<int, SimReply> faults = faultsOf(args, kSimFault);
    // A write reads what the instrument holds first: --sim-fault still counts from the write's
    // first command, --sim-fault-before within that reading.
    const CliOptions &options = context.command.options;
    // Options are compared by address: this asks whether the command's own table entry lists
    // --sim-fault-before. Such a command hands over both maps even if one is empty, so that
    // --sim-fault silent@0 means the write's first command and not the first one of the reading
    // before it.
    if (std::find(options.begin(), options.end(), &kSimFaultBefore) != options.end()) {
        std::map<int, SimReply> before = faultsOf(args, kSimFaultBefore);
        if (!faults.empty() || !before.empty())
            choice.simulator.fault = FaultsOfWrite(std::move(before), std::move(faults));
    } else if (!faults.empty()) {
        choice.simulator.fault = FaultsAt(std::move(faults));
    }
    return choice;
}
} // namespace

uint32_t MaxCellsOption(const CliArgs &args, uint32_t fallback) {
    // The lower bound of 0 keeps the cast below from turning a negative number into a huge count.
    // Only the option is held to the range; `fallback` is returned as it is.
    const std::optional<int32_t> value =
        numberOption(args, cli_option::kMax, 0, static_cast<int32_t>(Settings::kMostCells),
                     "--max takes a whole number from 0 to 255");
    return value ? static_cast<uint32_t>(*value) : fallback;
}

TransferRequest TransferRequestFor(const CliContext &context) {
    // What comes out describes a read: cellsToWrite, verify, logPath, write and told keep their
    // defaults, and a caller that writes has to fill them in.
    TransferRequest request;
    request.settings = context.settings;
    request.page = context.page;
    request.maxCells = MaxCellsOption(context.args, context.settings.maxCells);
    request.serial = context.args.value(cli_option::kSerial).value_or(QString());
    request.controller = controllerChoice(context);
    return request;
}

WriteRequest WriteRequestFor(const CliContext &context, const QString &in) {
    WriteRequest request;
    // The absolute path still names the file when the log is read from another folder; writtenName
    // keeps the name as the user typed it.
    request.source = IsStandardInputName(in) ? QString() : QFileInfo(in).absoluteFilePath();
    request.writtenName = in;
    request.reason = ReasonOption(context);
    return request;
}

QString ReasonOption(const CliContext &context) {
    // Trimming comes first, so a line break at the end is dropped while one in the middle is
    // refused below, and a reason of blanks alone counts as missing.
    const QString reason = context.args.value(cli_option::kReason).value_or(QString()).trimmed();
    if (std::any_of(reason.begin(), reason.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        throw UsageError("--reason takes one line of text, without control characters");
    if (reason.isEmpty() && context.rules.reasonRequired) {
        throw UsageError((Messages().rsReasonRequired.arg(context.rules.reasonRequiredBy) +
                          QStringLiteral(": give --reason TEXT"))
                             .toStdString());
    }
    return reason;
}

Result<void> ChangeAllowed(const CliContext &context, const QString &log,
                           const Measurand_list &cells) {
    // The hash is taken with context.page, just as the approve command takes it, so an approval
    // and the write it is meant for should use the same code page.
    return ApprovalAllows(context.rules, log, CellsHash(cells, context.page),
                          Platform::LoginName());
}

Result<void> WriteEnded(const CliContext &context, const Result<TransferDone> &done,
                        const QString &writtenName) {
    if (!done)
        return Error{done.error()};
    switch (done->written.readBack) {
    case ReadBack::Different:
        // The list is shown before the error is returned; when it cannot be shown, that failure is
        // returned in its place, so differing cells end as an error either way.
        if (const Result<void> shown = context.show(
                DifferenceLines(done->differences, writtenName, QStringLiteral("instrument")));
            !shown)
            return shown;
        return Error{QStringLiteral("writing is done, but the instrument holds other cells than "
                                    "%1: %2 difference(s)")
                         .arg(writtenName)
                         .arg(done->differences.size())};
    case ReadBack::NotRead:
        return Error{done->note};
    case ReadBack::Same:
    // A write that was not verified ends as a success, like one whose read-back matched.
    case ReadBack::NotVerified:
        break;
    }
    return {};
}
