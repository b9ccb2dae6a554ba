#pragma once

// The trail of the write log gathered for paper: every entry written within a period, oldest
// first, with what each write changed, and the verdict of the chain on the whole log, read in one
// pass. `report --trail` and the history's Print the trail both take it from here.
//
// Threads: it reads the whole log and waits for it; call it where that is no harm (the CLI), or
// away from the window's thread.

#include "base/result.h"
#include "files/write_log_trail.h"

#include <QDate>
#include <QString>

#include <optional>

// The entries of the log at `log` written on `since` or later and on `until` or earlier (the
// dates of this machine's clock, `until` its whole day; nothing: no bound), oldest first, each
// with its line, its line's hash and what it changed; and the chain of the whole log. A line that
// is no entry is left out here and named by the chain's problems. An entry whose time is no time
// lies in no period: it is shown only when neither bound is given. Fails, saying why, when the
// log cannot be read.
Result<TrailRecord> ReadTrail(const QString &log, std::optional<QDate> since,
                              std::optional<QDate> until);
