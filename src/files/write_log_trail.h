#pragma once

// The trail of the write log: its entries within a period, oldest first, each with its place in
// the log and what it changed, and what the chain of entries says of the whole log. ReadTrail
// (jobs/trail.h) gathers it; WriteTrailPdf (drawing/trail_pdf.h) puts it on paper for a reviewer
// to sign.

#include "base/platform.h"
#include "write_log.h"
#include "write_log_chain.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QSysInfo>

#include <optional>
#include <vector>

struct TrailEntry {
    // The entry as its line holds it, without its cells and what the instrument held before
    // (what they changed is in `changes`), nor an approval's signature.
    WriteLogEntry entry;
    qint64 line = 0; // its line in the log, from 1
    QString hash;    // of its line: what a restore and the chain name it by
    // What a write changed, one line per field, cell added or cell cleared (ChangeLine); nothing
    // for an approval, and for a write when what the instrument held before is not known.
    std::optional<QStringList> changes;
};

struct TrailRecord {
    QString log; // the write log's path, absolute
    // The period asked for, by the dates of this machine's clock, each day whole; nothing: no
    // bound on that side.
    std::optional<QDate> since;
    std::optional<QDate> until;
    std::vector<TrailEntry> entries;
    // The chain of the whole log, whatever the period: its entries, its newest hash, its problems.
    LogChainCheck chain;
    // Who made the trail, where and when: this program's user, on this machine, now.
    QString madeBy = Platform::LoginName();
    QString madeOn = QSysInfo::machineHostName();
    QDateTime madeAt = QDateTime::currentDateTime();
};
