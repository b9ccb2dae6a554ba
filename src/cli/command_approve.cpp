// approve IN: a signed approval of IN's cells, appended to the write log's chain.

#include "base/local_time.h"
#include "base/platform.h"
#include "cli_commands.h"
#include "cli_transfer_options.h"
#include "files/file_io.h"
#include "files/write_log.h"
#include "files/write_log_words.h"
#include "jobs/approvals.h"
#include "protocol/cells_hash.h"

#include <QFileInfo>
#include <QSysInfo>

namespace {
// The entry is appended only once the options, the log's name, the cells and the key have passed
// and the signature is made, so a failure at any of these steps adds no approval.
Result<void> run(const CliContext &context) {
    using namespace cli_option;
    const QString in = context.files()[0];
    const QString meaning = context.args.value(kMeaning).value_or(QString());
    // A missing --meaning arrives here as an empty text and fails the same test.
    if (meaning != kMeaningReviewed && meaning != kMeaningApproved)
        throw UsageError("--meaning takes reviewed or approved");
    const QString reason = ReasonOption(context);
    const Result<QString> logFile = context.writeLogFile();
    if (!logFile)
        return Error{logFile.error()};
    if (logFile->isEmpty())
        return Error{QStringLiteral("the write log is turned off ([Log] Enabled=0): an approval "
                                    "is kept nowhere else")};
    const Measurand_list cells = context.cells(in);
    const Result<QString> key = ApprovalKey(context.args.value(kKey).value_or(QString()));
    if (!key)
        return Error{key.error()};

    // Every field set here is in place before SignApproval gets the entry, and only the signature
    // is added afterwards. A new field belongs above that call too, or the signature cannot cover
    // it.
    WriteLogEntry approval;
    approval.kind = kApprovalKind;
    approval.meaning = meaning;
    approval.cellsHash = CellsHash(cells, context.page);
    approval.source = IsStandardInputName(in) ? QString() : QFileInfo(in).absoluteFilePath();
    approval.reason = reason;
    // One reading of the clock serves both the time and the offset, so the two describe the same
    // moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    approval.time = WriteLogTime(now);
    approval.tz = UtcOffsetText(now);
    approval.clock = ClockText(Platform::ClockStatus());
    approval.user = Platform::LoginName();
    approval.host = QSysInfo::machineHostName();
    approval.principal = approval.user;
    const Result<QString> signature = SignApproval(approval, *key);
    if (!signature)
        return Error{QStringLiteral("the approval cannot be signed with %1: %2")
                         .arg(*key, signature.error())};
    approval.signature = *signature;
    if (const Result<void> appended = AppendWriteLog(*logFile, approval); !appended)
        return appended;
    // The hash and the principal are printed only after the log took the entry, so a script that
    // reads them knows the approval was recorded.
    return context.show(QStringLiteral("cellsHash %1\nprincipal %2\n")
                            .arg(approval.cellsHash, approval.principal)
                            .toUtf8());
}
} // namespace

const CliCommand &ApproveCommand() {
    using namespace cli_option;
    // --reason is not among the required options, though ReasonOption still refuses an approval
    // without one where the rules demand it.
    static const CliCommand command{
        "approve",
        {QStringLiteral("IN")},
        "sign IN's cells as reviewed or approved with your SSH key and append the approval to "
        "the write log; prints the cells' hash and the principal",
        {&kMeaning, &kKey, &kReason, &kLog},
        {&kMeaning},
        run};
    return command;
}
