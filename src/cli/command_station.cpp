// station IN: IN's cells written into each instrument that arrives, each read back and logged,
// one line per instrument and a summary.

#include "base/number_text.h"
#include "base/text_rules.h"
#include "cell_files.h"
#include "cli_commands.h"
#include "cli_text.h"
#include "cli_transfer_options.h"
#include "files/write_log_words.h"
#include "jobs/logged_write.h"
#include "jobs/sent_cells.h"
#include "jobs/station.h"
#include "jobs/write_signal_guard.h"

#include <QEventLoop>
#include <QFileInfo>

namespace {
// With --count N, N instruments; with the simulated instruments, each of them; else no end but a
// signal.
int instrumentCount(const CliContext &context, const TransferRequest &request) {
    const std::optional<QString> text = context.args.value(cli_option::kCount);
    if (!text)
        return request.controller.simulated ? request.controller.instruments : 0;
    const std::optional<int32_t> count = ParseInteger(*text);
    if (!count || *count < 1)
        throw UsageError("--count takes a number of instruments from 1");
    return *count;
}

Result<void> run(const CliContext &context) {
    using namespace cli_option;
    const QString in = context.files()[0];
    TransferRequest request = TransferRequestFor(context);
    // One reason for the run, in each of its writes' lines.
    request.write = WriteRequestFor(context, in);
    const int count = instrumentCount(context, request);
    const Result<QString> logFile = context.writeLogFile();
    if (!logFile)
        return Error{logFile.error()};
    const QString &log = *logFile;
    const Measurand_list cells = context.cells(in);
    if (cells.count() == 0 && !context.args.has(kAllowEmpty)) {
        return Error{QStringLiteral("%1 holds no cells: writing it would clear every cell of each "
                                    "instrument; add --allow-empty to do that")
                         .arg(in)};
    }
    // The laboratory's rules: cells that a second person approved, where they ask for that.
    if (const Result<void> allowed = ChangeAllowed(context, log, cells); !allowed)
        return allowed;

    Result<std::unique_ptr<HidController>> made =
        MakeHidController(request.controller, request.page);
    if (!made)
        return Error{made.error()};
    Transfers transfers(std::move(made).value(), request.settings.vendorName,
                        request.settings.productName, request.page, request.maxCells);
    Station station(transfers);
    const QString name = InstrumentName(request.settings);
    // A letter the code page lacks travels as '?': told once, before the first write.
    for (const CellDifference &change : TextsChangedOnTheWay(cells, request.page))
        context.tell("note", TextChangedLine(change, request.page));
    QStringList problems;
    QObject::connect(&transfers, &Transfers::accessProblem,
                     [&](const QString &message) { problems << message; });

    int rows = 0;
    bool signalCutAWrite = false;
    QObject::connect(&station, &Station::rowAdded, [&](const StationRow &row) {
        // The words of the log: the same write reads the same here as in the log and History.
        const QString line = QStringLiteral("%1\t%2\t%3\n")
                                 .arg(EscapeControls(row.serial), OutcomeText(row.result.outcome),
                                      ReadBackText(row.result.readBack));
        std::fputs(line.toUtf8().constData(), context.out);
        std::fflush(context.out);
        const QString serial = EscapeControls(row.serial);
        const QString message = WriteMessage(row.result, name);
        if (row.result.failure && IsSignalFailure(*row.result.failure))
            signalCutAWrite = true;
        if (!row.opened) {
            context.tell(
                "note",
                QStringLiteral("%1: instrument %2 cannot be opened%3")
                    .arg(serial, name,
                         problems.isEmpty() ? QString() : QStringLiteral(": ") + problems.last()));
        } else if (!message.isEmpty()) {
            context.tell("note", serial + QStringLiteral(": ") + message);
        } else if (row.result.readBack == ReadBack::Different) {
            for (const CellDifference &difference : row.transfer.differences)
                context.tell("note",
                             serial + QStringLiteral(": ") +
                                 DifferenceLine(difference, in, QStringLiteral("instrument")));
        }
        if (!row.logError.isEmpty())
            context.tell("warning", QStringLiteral("the write log: ") + row.logError);
        if (count > 0 && ++rows >= count)
            station.StopAfterWrite();
    });
    QObject::connect(&station, &Station::alreadyWritten, [&](const QString &serial) {
        context.tell(
            "note",
            QStringLiteral("%1 is written already in this run: not written again").arg(serial));
    });

    // A signal ends the run once the write under way has ended and is logged; a second cuts
    // that write short (logged as interrupted) and the run ends with 128 + the signal.
    WriteSignalGuard guard(transfers);
    station.setSignalGuard(&guard);
    QObject::connect(&guard, &WriteSignalGuard::endRequested, [&](int signal) {
        context.tell("note", QStringLiteral("%1: the station ends once the write under way has "
                                            "ended; a second signal cuts it short")
                                 .arg(StopSignals::NameOf(signal)));
        station.StopAfterWrite();
    });
    QObject::connect(&guard, &WriteSignalGuard::cutShort, [&](int signal) {
        context.tell("note", QStringLiteral("%1 again: the write under way is cut short at its "
                                            "next command")
                                 .arg(StopSignals::NameOf(signal)));
        station.Stop();
    });
    QEventLoop loop;
    QObject::connect(&station, &Station::ended, &loop, &QEventLoop::quit);

    station.Start(cells, log, request.write);
    if (station.isRunning())
        loop.exec();

    const StationCounts &counts = station.counts();
    if (const Result<void> shown = context.show(QStringLiteral("%1 written, %2 same, %3 failed\n")
                                                    .arg(counts.written)
                                                    .arg(counts.same)
                                                    .arg(counts.failed)
                                                    .toUtf8());
        !shown)
        return shown;
    if (const std::optional<int> status = guard.exitStatus()) {
        throw EndedBySignal(*status,
                            QStringLiteral("stopped by %1%2")
                                .arg(StopSignals::NameOf(guard.cutSignal()),
                                     signalCutAWrite
                                         ? QStringLiteral(": the write under way was cut short "
                                                          "and logged")
                                         : QString())
                                .toStdString());
    }
    const int rowsTold = counts.written + counts.failed;
    if (counts.failed == 0 && counts.same == counts.written)
        return {};
    // Only what is known is said: an instrument whose cells could not be read back, or whose store
    // command went unanswered, may well hold them (a verify tells), so it is not among those that
    // do not.
    QStringList known;
    if (const int notHolding = rowsTold - counts.same - counts.unverified - counts.mayHaveStored;
        notHolding > 0) {
        known << QStringLiteral("%1 of %2 instrument(s) do not hold %3's cells as written")
                     .arg(notHolding)
                     .arg(rowsTold)
                     .arg(in);
    }
    if (counts.unverified > 0) {
        known << QStringLiteral("%1 of %2 instrument(s) written but not verified: their cells "
                                "could not be read back")
                     .arg(counts.unverified)
                     .arg(rowsTold);
    }
    if (counts.mayHaveStored > 0) {
        known << QStringLiteral("%1 of %2 instrument(s) may have stored the cells: their store "
                                "command went unanswered; read them back to see")
                     .arg(counts.mayHaveStored)
                     .arg(rowsTold);
    }
    return Error{known.join(QStringLiteral("; "))};
}
} // namespace

const CliCommand &StationCommand() {
    using namespace cli_option;
    static const CliCommand command{
        "station",
        {QStringLiteral("IN")},
        "write IN's cells into each instrument that arrives, each read back and logged, each "
        "serial once; stop after --count instruments or on Ctrl+C; exit 1 unless every write is "
        "done and the same",
        {&kCount, &kAllowEmpty, &kMax, &kSim, &kSimInstruments, &kSimLatency, &kSimSplit,
         &kSimFault, &kSimFaultBefore, &kReason, &kLog},
        {},
        run};
    return command;
}
