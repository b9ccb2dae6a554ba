// show IN: the cells of a file as a table.

#include "cli_commands.h"
#include "cli_text.h"

namespace {
Result<void> run(const CliContext &context) {
    const Result<Measurand_list> cells = context.loadCells(context.files()[0]);
    if (!cells)
        return Error{cells.error()};
    return context.show(CellTable(*cells).toUtf8());
}
} // namespace

const CliCommand &ShowCommand() {
    static const CliCommand command{
        "show", {QStringLiteral("IN")}, "the cells of IN as a table", {}, {}, run};
    return command;
}
