// write IN: a file's cells into the instrument, logged, optionally read back and compared.

#include "cell_files.h"
#include "cli_commands.h"
#include "cli_text.h"
#include "cli_transfer_options.h"

namespace {
Result<void> run(const CliContext &context) {
    using namespace cli_option;
    const QString in = context.files()[0];
    TransferRequest request = TransferRequestFor(context);
    request.write = WriteRequestFor(context, in);
    // Every attempt goes into the write log before its outcome is told; a log that cannot be
    // written is told too, but does not undo a write that is done.
    const Result<QString> logFile = context.writeLogFile();
    if (!logFile)
        return Error{logFile.error()};
    const QString &log = *logFile;
    Measurand_list cells = context.cells(in);
    if (cells.count() == 0 && !context.args.has(kAllowEmpty)) {
        return Error{QStringLiteral("%1 holds no cells: writing it would clear every cell of the "
                                    "instrument; add --allow-empty to do that")
                         .arg(in)};
    }
    // The laboratory's rules: cells that a second person approved, where they ask for that.
    if (const Result<void> allowed = ChangeAllowed(context, log, cells); !allowed)
        return allowed;
    request.cellsToWrite = std::move(cells);
    request.verify = context.args.has(kVerify);

    request.logPath = log;
    request.told = [&](const char *kind, const QString &text) { context.tell(kind, text); };
    return WriteEnded(context, RunTransfer(request), in);
}
} // namespace

const CliCommand &WriteCommand() {
    static const CliCommand command{
        "write",
        {QStringLiteral("IN")},
        "write IN's cells into the instrument; exit 1 when the write is not done",
        Joined({&cli_option::kAllowEmpty, &cli_option::kVerify}, WriteOptions()),
        {},
        run};
    return command;
}
