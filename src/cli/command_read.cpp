// read: every cell of the instrument, into a file or shown as a table.

#include "cli_commands.h"
#include "cli_text.h"
#include "cli_transfer_options.h"

namespace {
Result<void> run(const CliContext &context) {
    context.files(); // none: a file given is bad usage
    const Result<TransferDone> done = RunTransfer(TransferRequestFor(context));
    if (!done)
        return Error{done.error()};
    if (!done->note.isEmpty())
        context.tell("note", done->note);
    if (const auto out = context.args.value(cli_option::kOut))
        return context.saveCells(*out, done->cells);
    return context.show(CellTable(done->cells).toUtf8());
}
} // namespace

const CliCommand &ReadCommand() {
    static const CliCommand command{"read",
                                    {},
                                    "read the instrument's cells into OUT, or show them",
                                    Joined({&cli_option::kOut}, TransferOptions()),
                                    {},
                                    run};
    return command;
}
