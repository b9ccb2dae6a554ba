#include "cli.h"

#include "base/number_text.h"
#include "base/text_rules.h"
#include "cell_files.h"
#include "cli_args.h"
#include "cli_transfer.h"
#include "device/write_record.h"
#include "files/file_io.h"
#include "files/language_texts.h"
#include "files/measurement_table.h"
#include "files/program_files.h"
#include "files/settings.h"
#include "files/write_log.h"
#include "model/display_view.h"
#include "model/polynomial_fit.h"
#include "protocol/cell_compare.h"
#include "protocol/commands.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <deque>
#include <functional>
#include <map>

namespace {
const char *const kUsage =
    "usage: kesta9-uc-cli COMMAND [ARGS] [--codepage NAME] [--format ucd|json]\n"
    "  convert IN OUT                     read IN, write OUT (.ucd or .json by extension)\n"
    "  show IN                            the cells of IN as a table\n"
    "  lines IN [--max N]                 the command lines a write of IN sends (N default 5)\n"
    "  eval IN --cell K [--density TEXT]  the display preview of cell K at density TEXT\n"
    "  devices [--sim]                    attached HID devices, the instrument marked\n"
    "  read [-o OUT] [--max N] [--sim[=FILE]]  read the instrument's cells\n"
    "  write IN [--max N] [--sim[=FILE]] [--allow-empty] [--verify]\n"
    "                                     write IN's cells into the instrument (an empty IN\n"
    "                                     clears them all: needs --allow-empty); --verify reads\n"
    "                                     them back and compares\n"
    "  verify IN [--max N] [--sim[=FILE]] compare the instrument's cells with IN's\n"
    "  diff A B                           compare the cells of two files\n"
    "  log [--serial S] [--last N] [--log FILE]  the write log as a table\n"
    "  fit TABLE [--degree N] [--into FILE --cell K]\n"
    "                                     fit f(rho) of degree N (0-4, default 4) to the lines\n"
    "                                     'RHO VALUE' of TABLE; with --into, into cell K of FILE\n"
    "  read, write and verify also take --serial S (only that instrument) and --log FILE\n"
    "  IN or OUT '-': standard input or output, .ucd unless --format json\n"
    "  --sim: the simulated instrument, FILE its memory; with it --sim-latency MS (reply delay),\n"
    "  --sim-split N (replies in reports of N bytes), --sim-fault KIND@N (repeatable; at command\n"
    "  N from 0: silent, refuse, garbage, late:MS, remove, store-other)\n"
    "  --version: the program's version; --help: this text\n";

struct Context {
    CliArgs args;
    Settings settings;
    CodePage page;
    std::FILE *out;
    std::FILE *err;
    QString appDir;
    QString settingsDir; // the settings file's folder: relative paths in it start here
    QString writeLog;    // the settings' write log; empty when they turn it off
    // The format of "-" (standard input or output): JSON, else .ucd.
    bool standardJson = false;
};

void expectPositional(const CliArgs &args, qsizetype count) {
    if (args.positional.size() != count)
        throw UsageError("'" + args.command.toStdString() + "' takes " +
                         (count == 0 ? std::string("no file") : std::to_string(count)) +
                         (count == 1  ? " file"
                          : count > 1 ? " files"
                                      : ""));
}

Result<Measurand_list> loadCells(const Context &context, const QString &path) {
    return LoadCellFile(path, context.page, context.standardJson);
}

// The --max option, else `fallback`: a whole number from 0 to 255.
uint32_t maxCellsOption(const CliArgs &args, uint32_t fallback) {
    const std::optional<QString> text = args.value(QStringLiteral("max"));
    if (!text)
        return fallback;
    const std::optional<int32_t> value = ParseInteger(*text);
    if (!value || *value < 0 || static_cast<uint32_t>(*value) > Settings::kMostCells)
        throw UsageError("--max takes a whole number from 0 to 255");
    return static_cast<uint32_t>(*value);
}

QString padded(const QString &text, int width) {
    return text.leftJustified(width, u' ');
}

// A text from a file or the instrument between quotes, its control characters escaped: nothing
// read from outside reaches the terminal raw.
QString quoted(const QString &text) {
    return u'"' + EscapeControls(text) + u'"';
}

QString cellTable(const Measurand_list &cells) {
    QString table = padded(QStringLiteral("cell"), 5) + padded(QStringLiteral("menuCap"), 16) +
                    padded(QStringLiteral("caption"), 23) + padded(QStringLiteral("minT"), 7) +
                    padded(QStringLiteral("maxT"), 7) + padded(QStringLiteral("large"), 6) +
                    padded(QStringLiteral("unit"), 16) + padded(QStringLiteral("prec"), 5) +
                    QStringLiteral("coef[0..4]\n");
    size_t number = 0;
    for (const Measurand &cell : cells) {
        QString coefficients;
        for (int i = 0; i < Measurand::kCoefCount; ++i)
            coefficients += (i ? QStringLiteral(" ") : QString()) + FormatCoef(cell.getCoef(i));
        table += padded(QString::number(++number), 5) + padded(quoted(cell.getMenuCap()), 16) +
                 padded(quoted(cell.getCaption()), 23) + padded(FormatTemp(cell.getMinT()), 7) +
                 padded(FormatTemp(cell.getMaxT()), 7) +
                 padded(QString::number(cell.getLarge()), 6) + padded(quoted(cell.getUnit()), 16) +
                 padded(QString::number(cell.getPrec()), 5) + coefficients + u'\n';
    }
    return table + QStringLiteral("%1 cell(s)\n").arg(cells.count());
}

// Each command returns its outcome; bad usage is thrown as UsageError.

Result<void> convertCommand(const Context &context) {
    expectPositional(context.args, 2);
    const Result<Measurand_list> cells = loadCells(context, context.args.positional[0]);
    if (!cells)
        return Error{cells.error()};
    return SaveCellFile(context.args.positional[1], *cells, context.page, context.standardJson);
}

Result<void> showCommand(const Context &context) {
    expectPositional(context.args, 1);
    const Result<Measurand_list> cells = loadCells(context, context.args.positional[0]);
    if (!cells)
        return Error{cells.error()};
    return WriteStandardOutput(cellTable(*cells).toUtf8(), context.out);
}

Result<void> linesCommand(const Context &context) {
    expectPositional(context.args, 1);
    const Result<Measurand_list> cells = loadCells(context, context.args.positional[0]);
    if (!cells)
        return Error{cells.error()};
    const uint32_t maxCells = maxCellsOption(context.args, Settings::kDefaultMaxCells);
    if (cells->count() > maxCells) {
        return Error{QStringLiteral("%1 holds %2 cells, more than the instrument's %3: a write "
                                    "of it cannot succeed")
                         .arg(context.args.positional[0])
                         .arg(cells->count())
                         .arg(maxCells)};
    }
    QByteArray bytes;
    for (const WriteStep &step : WriteSteps(*cells, maxCells))
        bytes += context.page.fromUnicode(step.line) + '\n';
    return WriteStandardOutput(bytes, context.out);
}

Result<void> evalCommand(const Context &context) {
    expectPositional(context.args, 1);
    const std::optional<QString> cellText = context.args.value(QStringLiteral("cell"));
    const std::optional<int32_t> number = cellText ? ParseInteger(*cellText) : std::nullopt;
    if (!number || *number < 1)
        throw UsageError("'eval' needs --cell K, a cell number from 1");
    const Result<Measurand_list> cells = loadCells(context, context.args.positional[0]);
    if (!cells)
        return Error{cells.error()};
    if (static_cast<size_t>(*number) > cells->count()) {
        return Error{QStringLiteral("%1 holds %2 cells; there is no cell %3")
                         .arg(context.args.positional[0])
                         .arg(cells->count())
                         .arg(*number)};
    }
    const QString density =
        context.args.value(QStringLiteral("density")).value_or(QStringLiteral("0.86670"));
    const DisplayTexts shown =
        ComputeDisplayView(cells->item(static_cast<size_t>(*number - 1)), density);
    return WriteStandardOutput(
        (shown.densityText + u'\n' + shown.value + u'\n' + EscapeControls(shown.unit) + u'\n')
            .toUtf8(),
        context.out);
}

TransferRequest transferRequest(const Context &context) {
    TransferRequest request;
    request.settings = context.settings;
    request.page = context.page;
    request.maxCells = maxCellsOption(context.args, context.settings.maxCells);
    request.serial = context.args.value(QStringLiteral("serial")).value_or(QString());
    // --sim, or the settings' simulator (its file relative to the settings' folder).
    ControllerChoice &choice = request.controller;
    choice.simulated = context.args.has(QStringLiteral("sim")) || context.settings.simulatorEnabled;
    if (context.args.has(QStringLiteral("sim")))
        choice.memoryFile = context.args.value(QStringLiteral("sim")).value_or(QString());
    else if (!context.settings.simulatorFile.isEmpty())
        choice.memoryFile = QDir(context.settingsDir).filePath(context.settings.simulatorFile);
    for (const char *option : {"sim-latency", "sim-split", "sim-fault"}) {
        if (!choice.simulated && context.args.has(QString::fromLatin1(option)))
            throw UsageError(std::string("--") + option + " goes with --sim");
    }
    if (const auto latency = context.args.value(QStringLiteral("sim-latency"))) {
        const std::optional<int32_t> ms = ParseInteger(*latency);
        if (!ms || *ms < 0 || *ms > 60000)
            throw UsageError("--sim-latency takes milliseconds from 0 to 60000");
        choice.simulator.latencyMs = *ms;
    }
    if (const auto split = context.args.value(QStringLiteral("sim-split"))) {
        const std::optional<int32_t> bytes = ParseInteger(*split);
        if (!bytes || *bytes < 1 || *bytes > 64)
            throw UsageError("--sim-split takes a number of bytes from 1 to 64");
        choice.simulator.splitReplyBytes = *bytes;
    }
    std::map<int, SimReply> faults;
    for (const QString &text : context.args.values(QStringLiteral("sim-fault"))) {
        const auto fault = ParseSimFault(text);
        if (!fault)
            throw UsageError("--sim-fault takes KIND@N: silent, refuse, garbage, late:MS, remove "
                             "or store-other, at command N from 0 (not '" +
                             text.toStdString() + "')");
        faults[fault->first] = fault->second;
    }
    if (!faults.empty())
        choice.simulator.fault = FaultsAt(std::move(faults));
    return request;
}

Result<void> readCommand(const Context &context) {
    expectPositional(context.args, 0);
    const Result<TransferDone> done = RunTransfer(transferRequest(context));
    if (!done)
        return Error{done.error()};
    if (!done->note.isEmpty())
        std::fprintf(context.err, "kesta9-uc-cli: note: %s\n",
                     EscapeControls(done->note).toUtf8().constData());
    if (const auto out = context.args.value(QStringLiteral("o")))
        return SaveCellFile(*out, done->cells, context.page, context.standardJson);
    return WriteStandardOutput(cellTable(done->cells).toUtf8(), context.out);
}

// The difference list, one line each: `aName` the file's side, `bName` the other.
QByteArray differenceLines(const std::vector<CellDifference> &differences, const QString &aName,
                           const QString &bName) {
    QByteArray lines;
    for (const CellDifference &difference : differences)
        lines += EscapeControls(DifferenceLine(difference, aName, bName)).toUtf8() + '\n';
    return lines;
}

Result<void> writeCommand(const Context &context) {
    expectPositional(context.args, 1);
    const QString in = context.args.positional[0];
    TransferRequest request = transferRequest(context);
    Result<Measurand_list> cells = loadCells(context, in);
    if (!cells)
        return Error{cells.error()};
    if (cells->count() == 0 && !context.args.has(QStringLiteral("allow-empty"))) {
        return Error{QStringLiteral("%1 holds no cells: writing it would clear every cell of the "
                                    "instrument; add --allow-empty to do that")
                         .arg(in)};
    }
    request.cellsToWrite = std::move(cells).value();
    request.verify = context.args.has(QStringLiteral("verify"));

    // Every attempt goes into the write log before its outcome is told; a log that cannot be
    // written is told too, but does not undo a write that is done.
    const QString log = context.args.value(QStringLiteral("log")).value_or(context.writeLog);
    const QString source = IsStandardInputName(in) ? QString() : QFileInfo(in).absoluteFilePath();
    request.ended = [&](const TransferResult &result) {
        if (log.isEmpty())
            return;
        const Result<void> logged =
            AppendWriteLog(log, WriteRecord(result, *request.cellsToWrite, source, in));
        if (!logged) {
            std::fprintf(context.err, "kesta9-uc-cli: warning: the write log: %s\n",
                         EscapeControls(logged.error()).toUtf8().constData());
        }
    };
    const Result<TransferDone> done = RunTransfer(request);
    if (!done)
        return Error{done.error()};
    switch (done->verification) {
    case Verification::Different:
        if (const Result<void> shown = WriteStandardOutput(
                differenceLines(done->differences, in, QStringLiteral("instrument")), context.out);
            !shown)
            return shown;
        return Error{QStringLiteral("writing is done, but the instrument holds other cells than "
                                    "%1: %2 difference(s)")
                         .arg(in)
                         .arg(done->differences.size())};
    case Verification::NotRead:
        return Error{QStringLiteral("writing is done, but reading the cells back is not done: %1")
                         .arg(done->notRead)};
    case Verification::Same:
    case Verification::NotAsked:
        break;
    }
    return {};
}

Result<void> verifyCommand(const Context &context) {
    expectPositional(context.args, 1);
    const QString in = context.args.positional[0];
    const Result<Measurand_list> cells = loadCells(context, in);
    if (!cells)
        return Error{cells.error()};
    const Result<TransferDone> read = RunTransfer(transferRequest(context));
    if (!read)
        return Error{read.error()};
    // A list that ended in silence may go on: nothing can be said to be the same.
    const VerifiedCells verified = VerifyCells(*cells, read->cells, read->complete);
    if (verified.verification == Verification::NotRead) {
        return Error{QStringLiteral("verifying is not done: %1, so the instrument may hold "
                                    "further cells")
                         .arg(read->note)};
    }
    const std::vector<CellDifference> &differences = verified.differences;
    if (differences.empty())
        return {};
    if (const Result<void> shown = WriteStandardOutput(
            differenceLines(differences, in, QStringLiteral("instrument")), context.out);
        !shown)
        return shown;
    return Error{QStringLiteral("the instrument holds other cells than %1: %2 difference(s)")
                     .arg(in)
                     .arg(differences.size())};
}

Result<void> diffCommand(const Context &context) {
    expectPositional(context.args, 2);
    const QString a = context.args.positional[0];
    const QString b = context.args.positional[1];
    const Result<Measurand_list> left = loadCells(context, a);
    if (!left)
        return Error{left.error()};
    const Result<Measurand_list> right = loadCells(context, b);
    if (!right)
        return Error{right.error()};
    const std::vector<CellDifference> differences = CompareCells(*left, *right);
    if (differences.empty())
        return {};
    if (const Result<void> shown =
            WriteStandardOutput(differenceLines(differences, a, b), context.out);
        !shown)
        return shown;
    return Error{
        QStringLiteral("%1 and %2 differ: %3 difference(s)").arg(a, b).arg(differences.size())};
}

// One row of the log's table; every text from the log shown with its control characters escaped.
QString logRow(const QJsonObject &entry) {
    auto field = [&entry](const char *key, int width) {
        return padded(EscapeControls(entry.value(QLatin1String(key)).toString()), width);
    };
    const QJsonValue verification = entry.value(QStringLiteral("verification"));
    const QString verified = verification.isObject()
                                 ? (verification.toObject().value(QStringLiteral("equal")).toBool()
                                        ? QStringLiteral("same")
                                        : QStringLiteral("different"))
                                 : QStringLiteral("-");
    return field("time", 26) + field("serial", 12) + field("outcome", 13) +
           padded(QString::number(entry.value(QStringLiteral("cells")).toArray().size()), 7) +
           verified + u'\n';
}

Result<void> logCommand(const Context &context) {
    expectPositional(context.args, 0);
    std::optional<int32_t> last;
    if (const auto text = context.args.value(QStringLiteral("last"))) {
        last = ParseInteger(*text);
        if (!last || *last < 0)
            throw UsageError("--last takes a number of entries");
    }
    const QString path = context.args.value(QStringLiteral("log")).value_or(context.writeLog);
    if (path.isEmpty())
        return Error{QStringLiteral("the write log is turned off ([Log] Enabled=0)")};
    const std::optional<QString> serial = context.args.value(QStringLiteral("serial"));

    // The log is read line by line and only the rows shown are kept (with --last, the last N):
    // a log of any size is shown in bounded memory. Without --last, rows go out as they come.
    const QString heading = padded(QStringLiteral("time"), 26) +
                            padded(QStringLiteral("serial"), 12) +
                            padded(QStringLiteral("outcome"), 13) +
                            padded(QStringLiteral("cells"), 7) + QStringLiteral("verified\n");
    QByteArray out = heading.toUtf8();
    std::deque<QByteArray> lastRows;
    size_t shown = 0;
    Result<void> written;
    const Result<size_t> passedOver = ReadWriteLog(path, [&](const QJsonObject &entry) {
        if (serial && entry.value(QStringLiteral("serial")).toString() != *serial)
            return;
        ++shown;
        if (last) {
            lastRows.push_back(logRow(entry).toUtf8());
            if (lastRows.size() > static_cast<size_t>(*last))
                lastRows.pop_front();
            return;
        }
        out += logRow(entry).toUtf8();
        if (out.size() > (qsizetype{1} << 16) && written) {
            written = WriteStandardOutput(out, context.out);
            out.clear();
        }
    });
    if (!passedOver)
        return Error{passedOver.error()};
    if (last)
        shown = lastRows.size();
    for (const QByteArray &row : lastRows)
        out += row;
    out += QStringLiteral("%1 entr%2\n")
               .arg(shown)
               .arg(shown == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
               .toUtf8();
    if (written)
        written = WriteStandardOutput(out, context.out);
    if (!written)
        return written;
    if (*passedOver > 0) {
        std::fprintf(context.err,
                     "kesta9-uc-cli: note: %zu line(s) of %s are no entry (cut short or "
                     "damaged) and were passed over\n",
                     *passedOver, EscapeControls(path).toUtf8().constData());
    }
    return {};
}

// A number the user reads back: the shortest text of the same double.
QString shortest(double value) {
    return QString::fromLatin1(ShortestNumber(value));
}

Result<void> fitCommand(const Context &context) {
    expectPositional(context.args, 1);
    int degree = PolynomialFit::kMaxDegree;
    if (const auto text = context.args.value(QStringLiteral("degree"))) {
        const std::optional<int32_t> value = ParseInteger(*text);
        if (!value || *value < 0 || *value > PolynomialFit::kMaxDegree)
            throw UsageError("--degree takes a whole number from 0 to 4");
        degree = *value;
    }
    const std::optional<QString> into = context.args.value(QStringLiteral("into"));
    const std::optional<QString> cellText = context.args.value(QStringLiteral("cell"));
    if (into.has_value() != cellText.has_value())
        throw UsageError("--into FILE and --cell K go together");
    std::optional<int32_t> cellNumber;
    if (cellText) {
        cellNumber = ParseInteger(*cellText);
        if (!cellNumber || *cellNumber < 1)
            throw UsageError("--cell takes a cell number from 1");
    }

    const QString table = context.args.positional[0];
    const Result<QByteArray> bytes = ReadInputFile(table);
    if (!bytes)
        return Error{bytes.error()};
    const Result<std::vector<FitPoint>> points = ParseMeasurements(QString::fromUtf8(*bytes));
    if (!points)
        return Error{table + QStringLiteral(": ") + points.error()};
    const Result<PolynomialFit> fit = FitPolynomial(*points, degree);
    if (!fit)
        return Error{table + QStringLiteral(": ") + fit.error()};

    // FILE is read before anything is told (a cell it lacks is an error with nothing written)
    // and written last, once the report is out: a failure before leaves FILE as it was.
    std::optional<Measurand_list> intoCells;
    if (into) {
        Result<Measurand_list> loaded = loadCells(context, *into);
        if (!loaded)
            return Error{loaded.error()};
        if (static_cast<size_t>(*cellNumber) > loaded->count()) {
            return Error{QStringLiteral("%1 holds %2 cells; there is no cell %3")
                             .arg(*into)
                             .arg(loaded->count())
                             .arg(*cellNumber)};
        }
        intoCells = std::move(loaded).value();
        Measurand &cell = intoCells->item(static_cast<size_t>(*cellNumber - 1));
        for (int k = 0; k < Measurand::kCoefCount; ++k)
            cell.setCoef(k, fit->coefficients[static_cast<size_t>(k)]);
    }

    QString report;
    for (int k = 0; k < Measurand::kCoefCount; ++k)
        report += QStringLiteral("coef%1 %2\n")
                      .arg(k)
                      .arg(FormatCoef(fit->coefficients[static_cast<size_t>(k)]));
    for (size_t i = 0; i < points->size(); ++i) {
        report += shortest((*points)[i].density) + u'\t' + shortest((*points)[i].value) + u'\t' +
                  shortest(fit->fitted[i]) + u'\t' + shortest(fit->residuals[i]) + u'\n';
    }
    report += QStringLiteral("max |residual| %1\n").arg(shortest(fit->maxResidual));
    if (fit->roundingHurts) {
        const Result<FitsByDegree> all = FitEveryDegree(*points);
        QString best;
        if (all && all->bestDegree == degree) {
            best = QStringLiteral("; no other degree fits better once rounded");
        } else if (all) {
            const PolynomialFit &bestFit = *all->fits[static_cast<size_t>(all->bestDegree)];
            best = QStringLiteral("; degree %1 fits best once rounded (max |residual| %2)")
                       .arg(all->bestDegree)
                       .arg(shortest(bestFit.maxResidual));
        }
        std::fprintf(context.err,
                     "kesta9-uc-cli: warning: rounded to what the instrument holds, the "
                     "coefficients of degree %d fit much worse (max |residual| %s) than the exact "
                     "fit (%s)%s\n",
                     degree, shortest(fit->maxResidual).toUtf8().constData(),
                     shortest(fit->exactMaxResidual).toUtf8().constData(),
                     best.toUtf8().constData());
    }
    if (const Result<void> shown = WriteStandardOutput(report.toUtf8(), context.out); !shown)
        return shown;
    if (intoCells)
        return SaveCellFile(*into, *intoCells, context.page);
    return {};
}

Result<void> devicesCommand(const Context &context) {
    expectPositional(context.args, 0);
    return WriteStandardOutput(
        ListDevices(context.settings, context.args.has(QStringLiteral("sim"))).toUtf8(),
        context.out);
}

struct Command {
    std::function<Result<void>(const Context &)> run;
    QStringList valued;
    QStringList flags;
};

const std::map<QString, Command> &commands() {
    static const std::map<QString, Command> table = {
        {QStringLiteral("convert"), {convertCommand, {}, {}}},
        {QStringLiteral("show"), {showCommand, {}, {}}},
        {QStringLiteral("lines"), {linesCommand, {QStringLiteral("max")}, {}}},
        {QStringLiteral("eval"),
         {evalCommand, {QStringLiteral("cell"), QStringLiteral("density")}, {}}},
        {QStringLiteral("devices"), {devicesCommand, {}, {QStringLiteral("sim")}}},
        {QStringLiteral("read"),
         {readCommand,
          {QStringLiteral("o"), QStringLiteral("max"), QStringLiteral("sim-latency"),
           QStringLiteral("sim-split"), QStringLiteral("sim-fault"), QStringLiteral("log"),
           QStringLiteral("serial")},
          {QStringLiteral("sim")}}},
        {QStringLiteral("write"),
         {writeCommand,
          {QStringLiteral("max"), QStringLiteral("sim-latency"), QStringLiteral("sim-split"),
           QStringLiteral("sim-fault"), QStringLiteral("log"), QStringLiteral("serial")},
          {QStringLiteral("sim"), QStringLiteral("allow-empty"), QStringLiteral("verify")}}},
        {QStringLiteral("verify"),
         {verifyCommand,
          {QStringLiteral("max"), QStringLiteral("sim-latency"), QStringLiteral("sim-split"),
           QStringLiteral("sim-fault"), QStringLiteral("log"), QStringLiteral("serial")},
          {QStringLiteral("sim")}}},
        {QStringLiteral("diff"), {diffCommand, {}, {}}},
        {QStringLiteral("fit"),
         {fitCommand,
          {QStringLiteral("degree"), QStringLiteral("into"), QStringLiteral("cell")},
          {}}},
        {QStringLiteral("log"),
         {logCommand,
          {QStringLiteral("serial"), QStringLiteral("last"), QStringLiteral("log")},
          {}}},
    };
    return table;
}

Context makeContext(CliArgs args, const QString &appDir, std::FILE *out, std::FILE *err) {
    ProgramFiles files = LocateProgramFiles(appDir);
    const QString pageName =
        args.value(QStringLiteral("codepage")).value_or(files.settings.codePage);
    const std::optional<CodePage> page = CodePage::byName(pageName);
    if (!page) {
        throw UsageError("unknown code page '" + pageName.toStdString() + "' (known: " +
                         CodePage::knownNames().join(QStringLiteral(", ")).toStdString() + ")");
    }
    // New cells take their default texts from the language file, as in the window.
    SetMessages(LoadLanguageTexts(IniFile::load(files.languageFile, *page)).messages);
    const QString format = args.value(QStringLiteral("format")).value_or(QStringLiteral("ucd"));
    if (format != QLatin1String("ucd") && format != QLatin1String("json"))
        throw UsageError("--format takes ucd or json");
    const bool standardJson = format == QLatin1String("json");
    return Context{std::move(args), std::move(files.settings), *page,          out,         err,
                   appDir,          files.settingsDir,         files.writeLog, standardJson};
}
} // namespace

int RunCli(const QStringList &arguments, const QString &appDir, std::FILE *out, std::FILE *err) {
    if (arguments.contains(QStringLiteral("--version"))) {
        std::fputs("kesta9-uc-cli " KESTA_VERSION "\n", out);
        return 0;
    }
    if (arguments.isEmpty() || arguments.contains(QStringLiteral("--help")) ||
        arguments.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, arguments.isEmpty() ? err : out);
        return arguments.isEmpty() ? 2 : 0;
    }
    try {
        const auto found = commands().find(arguments.first());
        if (found == commands().end())
            throw UsageError("unknown command '" + arguments.first().toStdString() + "'");
        const Command &command = found->second;
        QStringList valued = command.valued;
        valued << QStringLiteral("codepage") << QStringLiteral("format");
        const Result<void> done = command.run(
            makeContext(ParseCliArgs(arguments, valued, command.flags), appDir, out, err));
        if (done)
            return 0;
        std::fprintf(err, "kesta9-uc-cli: %s\n", EscapeControls(done.error()).toUtf8().constData());
        return 1;
    } catch (const UsageError &error) {
        std::fprintf(err, "kesta9-uc-cli: %s\n%s",
                     EscapeControls(QString::fromUtf8(error.what())).toUtf8().constData(), kUsage);
        return 2;
    } catch (const std::exception &error) {
        std::fprintf(err, "kesta9-uc-cli: %s\n", error.what());
        return 1;
    }
}
