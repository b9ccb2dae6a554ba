#pragma once

// Four eyes, signed: an approval of a list of cells is a line of the write log signed with the
// approver's own SSH key (OpenSSH's `ssh-keygen -Y sign`, as git signs commits), and a write that
// the laboratory's rules hold to approval looks for an `approved` line whose signature verifies
// against the laboratory's allowed-signers file for someone other than the writer. A name in a
// line proves nothing, since whoever writes into the log could write any name; a signature over
// the cells' hash, the meaning, the time and the principal does, and a line changed by hand (its
// hash or principal) no longer verifies.
//
// Threads: every call runs ssh-keygen and waits for it; FindApproval also reads the log. They
// are called where a short wait is no harm (the CLI, the window before a write begins).

#include "base/result.h"
#include "files/program_files.h"
#include "files/write_log.h"

#include <QByteArray>
#include <QString>

// The namespace every approval is signed in, so that no other signature of the same key can
// pass for one.
inline const QString kApprovalNamespace = QStringLiteral("kesta9-uc-approval");
// The meanings an approval may have; only `approved` lets cells be written.
inline const QString kMeaningReviewed = QStringLiteral("reviewed");
inline const QString kMeaningApproved = QStringLiteral("approved");

// The text an approval signs: what (the cells' hash), how it is meant, when, and by whom.
QByteArray ApprovalText(const WriteLogEntry &approval);

// The approver's private key: `given` when not empty, else the first of ~/.ssh/id_ed25519,
// id_ecdsa and id_rsa that exists. Fails, naming where it looked, when there is none.
Result<QString> ApprovalKey(const QString &given);

// `approval`'s signature (an armoured SSH signature) over ApprovalText, made with `key`. Fails
// with ssh-keygen's own words (no such program, a key it cannot use).
Result<QString> SignApproval(const WriteLogEntry &approval, const QString &key);

// Whether `approval`'s signature verifies for its principal against `approvers` (an OpenSSH
// allowed-signers file). Fails only when ssh-keygen cannot be run.
Result<bool> VerifyApproval(const WriteLogEntry &approval, const QString &approvers);

// Whether the log at `log` holds an `approved` line for `cellsHash` whose signature verifies
// against `approvers` for a principal other than `writer`. Fails when the log or ssh-keygen
// cannot be used.
Result<bool> IsApproved(const QString &log, const QString &cellsHash, const QString &writer,
                        const QString &approvers);

// Whether the laboratory's rules let `writer` write the cells of `cellsHash` with the write log
// at `log`: always without [Write] Approval=required; else only cells approved as IsApproved
// says. Fails with the words of the refusal (what is missing, and for whom).
Result<void> ApprovalAllows(const ChangeRules &rules, const QString &log, const QString &cellsHash,
                            const QString &writer);
