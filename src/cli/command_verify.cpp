// verify IN: the instrument's cells compared with a file's.

#include "cli_commands.h"
#include "cli_text.h"
#include "cli_transfer_options.h"
#include "jobs/sent_cells.h"

namespace {
Result<void> run(const CliContext &context) {
    const QString in = context.files()[0];
    const TransferRequest request = TransferRequestFor(context);
    // What a write of IN would send: a letter the code page lacks travels as '?'.
    const Measurand_list cells = CellsAsSent(context.cells(in), request.page);
    const Result<TransferDone> read = RunTransfer(request);
    if (!read)
        return Error{read.error()};
    // A list that ended in silence may go on: nothing can be said to be the same.
    const VerifiedCells verified = VerifyCells(cells, read->cells, read->complete);
    if (verified.verification == Verification::NotRead) {
        return Error{QStringLiteral("verifying is not done: %1, so the instrument may hold "
                                    "further cells")
                         .arg(read->note)};
    }
    const std::vector<CellDifference> &differences = verified.differences;
    if (differences.empty())
        return {};
    if (const Result<void> shown =
            context.show(DifferenceLines(differences, in, QStringLiteral("instrument")));
        !shown)
        return shown;
    return Error{QStringLiteral("the instrument holds other cells than %1: %2 difference(s)")
                     .arg(in)
                     .arg(differences.size())};
}
} // namespace

const CliCommand &VerifyCommand() {
    static const CliCommand command{"verify",
                                    {QStringLiteral("IN")},
                                    "compare the instrument's cells with IN's",
                                    TransferOptions(),
                                    {},
                                    run};
    return command;
}
