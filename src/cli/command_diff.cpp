// diff A B: the cells of two files compared.

#include "cli_commands.h"
#include "cli_text.h"

namespace {
Result<void> run(const CliContext &context) {
    const QStringList &files = context.files();
    const QString &a = files[0];
    const QString &b = files[1];
    const std::vector<CellDifference> differences =
        CompareCells(context.cells(a), context.cells(b));
    // Equal files print nothing and succeed. Files that differ print the list and then end as an
    // error, so a script can tell the two apart by the outcome alone.
    if (differences.empty())
        return {};
    // If the list cannot be written, that failure is reported instead of the count of differences.
    if (const Result<void> shown = context.show(DifferenceLines(differences, a, b)); !shown)
        return shown;
    return Error{
        QStringLiteral("%1 and %2 differ: %3 difference(s)").arg(a, b).arg(differences.size())};
}
} // namespace

const CliCommand &DiffCommand() {
    static const CliCommand command{"diff",
                                    {QStringLiteral("A"), QStringLiteral("B")},
                                    "compare the cells of two files",
                                    {},
                                    {},
                                    run};
    return command;
}
