/*
 * Signs and checks approvals of a list of cells by running ssh-keygen as a child process, and
 * decides from the write log whether a write may go ahead. Signing and verifying both feed it the
 * text ApprovalText builds from the entry's fields, so that text must come out the same byte for
 * byte on both sides. ApprovalAllows asks IsApproved, which walks the log from its end and hands
 * each fitting line to VerifyApproval. A plain false from there becomes a refusal in words, so
 * callers of ApprovalAllows see only success or an error.
 */
#include "approvals.h"

#include "base/platform.h"
#include "files/write_log_reader.h"
#include "model/message_texts.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

namespace {
// ssh-keygen as the system provides it (OpenSSH's client; on Windows 10 and later part of the
// system, in the PATH).
const QString kSshKeygen = QStringLiteral("ssh-keygen");
constexpr int kSshKeygenWaitMs = 60000; // a key's passphrase may be asked for on the terminal

// ssh-keygen run with `arguments` and `input` on its standard input: its standard output, or
// why it failed (its own words from its standard error).
Result<QByteArray> runSshKeygen(const QStringList &arguments, const QByteArray &input) {
    QProcess process;
    process.start(kSshKeygen, arguments);
    if (!process.waitForStarted())
        return Error{QStringLiteral("ssh-keygen cannot be run (%1): install OpenSSH's client")
                         .arg(process.errorString())};
    process.write(input);
    // ssh-keygen reads the text up to the end of its input; left open, it would wait for more
    // until the time ran out.
    process.closeWriteChannel();
    if (!process.waitForFinished(kSshKeygenWaitMs)) {
        process.kill();
        // Waits for the killed process to be gone, so that `process` is not destroyed while it
        // still runs.
        process.waitForFinished();
        return Error{QStringLiteral("ssh-keygen did not end")};
    }
    // The exit code means something only after a normal exit, so both are asked.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Error{QStringLiteral("ssh-keygen: %1")
                         .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed())};
    return process.readAllStandardOutput();
}
} // namespace

// One arg call fills all four places at once, so a value that itself holds "%2" stays as it is.
// Changing the wording, the order or the line ends here makes signatures already in a log fail to
// verify.
QByteArray ApprovalText(const WriteLogEntry &approval) {
    return QStringLiteral("kesta9-uc approval\ncellsHash %1\nmeaning %2\ntime %3\nprincipal %4\n")
        .arg(approval.cellsHash, approval.meaning, approval.time, approval.principal)
        .toUtf8();
}

Result<QString> ApprovalKey(const QString &given) {
    if (!given.isEmpty()) {
        // A key asked for by name but not there is an error; falling back to the keys below would
        // sign with another key than the one meant.
        if (!QFileInfo(given).isFile())
            return Error{QStringLiteral("no key %1").arg(given)};
        return given;
    }
    const QString ssh = Platform::HomeFolder() + QStringLiteral("/.ssh/");
    // The order decides: with both id_ecdsa and id_rsa there, id_ecdsa is taken.
    for (const char *name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        if (QFileInfo(ssh + QLatin1String(name)).isFile())
            return ssh + QLatin1String(name);
    }
    return Error{QStringLiteral("no SSH key in %1 (id_ed25519, id_ecdsa, id_rsa): make one with "
                                "ssh-keygen -t ed25519, or name one with --key FILE")
                     .arg(ssh)};
}

Result<QString> SignApproval(const WriteLogEntry &approval, const QString &key) {
    const Result<QByteArray> signature =
        runSshKeygen({QStringLiteral("-Y"), QStringLiteral("sign"), QStringLiteral("-q"),
                      QStringLiteral("-f"), key, QStringLiteral("-n"), kApprovalNamespace},
                     ApprovalText(approval));
    if (!signature)
        return Error{signature.error()};
    // The line end dropped here is put back by VerifyApproval when it writes the signature to a
    // file.
    return QString::fromLatin1(*signature).trimmed();
}

Result<bool> VerifyApproval(const WriteLogEntry &approval, const QString &approvers) {
    // A principal that would read as an option, or an empty one, is no approver.
    if (approval.principal.isEmpty() || approval.principal.startsWith(u'-') ||
        approval.signature.isEmpty())
        return false;
    // ssh-keygen takes the signature from a file, since its standard input carries the signed
    // text. The file must be flushed before the process starts, and goes away with this object on
    // return.
    QTemporaryFile signature;
    if (!signature.open() || signature.write(approval.signature.toLatin1() + '\n') < 0 ||
        !signature.flush())
        return Error{QStringLiteral("the signature cannot be kept for ssh-keygen: %1")
                         .arg(signature.errorString())};
    QProcess process;
    process.start(kSshKeygen,
                  {QStringLiteral("-Y"), QStringLiteral("verify"), QStringLiteral("-f"), approvers,
                   QStringLiteral("-I"), approval.principal, QStringLiteral("-n"),
                   kApprovalNamespace, QStringLiteral("-s"), signature.fileName()});
    if (!process.waitForStarted())
        return Error{QStringLiteral("ssh-keygen cannot be run (%1): install OpenSSH's client")
                         .arg(process.errorString())};
    process.write(ApprovalText(approval));
    process.closeWriteChannel();
    if (!process.waitForFinished(kSshKeygenWaitMs))
        return false;
    // A signature that does not fit and a principal the approvers file does not list both end as
    // false, not as an error.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

Result<bool> IsApproved(const QString &log, const QString &cellsHash, const QString &writer,
                        const QString &approvers) {
    if (!QFileInfo::exists(log))
        return false;
    // Only the lines that name the hash are parsed; the newest first, since a new approval is
    // the likeliest to be looked for.
    const QByteArray hashBytes = cellsHash.toLatin1();
    bool approved = false;
    QString failure;
    // The callback returns true to read on and false to stop. With a line approved by the writer,
    // then an older one whose signature fails, then a good one, the first is skipped, the second
    // leaves `approved` false, and the third ends the reading.
    const Result<LogLinesRead> read = ReadLogLinesBackward(log, [&](QByteArrayView line, qint64) {
        if (!line.contains(hashBytes))
            return true;
        const std::optional<WriteLogEntry> entry = WriteLogEntryOf(line);
        // The bytes found above may stand in another field, so the hash is compared again here.
        // These cheap tests come before VerifyApproval, which starts a process for each line.
        if (!entry || entry->kind != kApprovalKind || entry->meaning != kMeaningApproved ||
            entry->cellsHash != cellsHash || entry->principal == writer)
            return true;
        const Result<bool> verified = VerifyApproval(*entry, approvers);
        if (!verified) {
            // The callback can only say whether to go on, so the error waits here until the
            // reading has ended.
            failure = verified.error();
            return false;
        }
        approved = *verified;
        return !approved;
    });
    if (!read)
        return Error{read.error()};
    if (!failure.isEmpty())
        return Error{failure};
    return approved;
}

Result<void> ApprovalAllows(const ChangeRules &rules, const QString &log, const QString &cellsHash,
                            const QString &writer) {
    if (!rules.approvalRequired)
        return {};
    if (rules.approvers.isEmpty())
        return Error{Messages().rsApprovalNoApprovers.arg(rules.approvalRequiredBy)};
    // Without a log there is nowhere to look, which counts as not approved.
    const Result<bool> approved =
        log.isEmpty() ? Result<bool>(false) : IsApproved(log, cellsHash, writer, rules.approvers);
    if (!approved)
        return Error{approved.error()};
    if (!*approved)
        return Error{Messages().rsApprovalMissing.arg(cellsHash, log, rules.approvers, writer)};
    return {};
}
