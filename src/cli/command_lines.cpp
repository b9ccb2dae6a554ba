// lines IN: the command lines a successful write of a file's cells sends, byte for byte.

#include "cli_commands.h"
#include "cli_transfer_options.h"
#include "protocol/commands.h"

namespace {
Result<void> run(const CliContext &context) {
    const QString in = context.files()[0];
    const Measurand_list cells = context.cells(in);
    // Without --max the limit is the built-in default and not the settings' maxCells, which
    // TransferRequestFor uses; the lines for an instrument set up otherwise need --max.
    const uint32_t maxCells = MaxCellsOption(context.args, Settings::kDefaultMaxCells);
    // A full list still passes: with a limit of 5, five cells are printed and six are refused.
    if (cells.count() > maxCells) {
        return Error{QStringLiteral("%1 holds %2 cells, more than the instrument's %3: a write "
                                    "of it cannot succeed")
                         .arg(in)
                         .arg(cells.count())
                         .arg(maxCells)};
    }
    QByteArray bytes;
    // Each line is encoded in the code page and ended by one '\n', and the bytes are shown as they
    // are, not as UTF-8 like the text of other commands.
    for (const WriteStep &step : WriteSteps(cells, maxCells))
        bytes += context.page.fromUnicode(step.line) + '\n';
    return context.show(bytes);
}
} // namespace

const CliCommand &LinesCommand() {
    static const CliCommand command{"lines",
                                    {QStringLiteral("IN")},
                                    "the command lines a write of IN sends",
                                    {&cli_option::kMax},
                                    {},
                                    run};
    return command;
}
