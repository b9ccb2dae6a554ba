// show IN: the cells of a file as a table.

#include "cli_commands.h"
#include "cli_text.h"

namespace {
Result<void> run(const CliContext &context) {
    return context.show(CellTable(context.cells(context.files()[0])).toUtf8());
}
} // namespace

const CliCommand &ShowCommand() {
    static const CliCommand command{
        "show", {QStringLiteral("IN")}, "the cells of IN as a table", {}, {}, run};
    return command;
}
