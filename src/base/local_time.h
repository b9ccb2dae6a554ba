#pragma once

// A time as the operator's clock shows it, written the same way on every platform and in every
// record: the local date and time, then that clock's offset from UTC on that date (summer time
// included), "2026-12-17 14:05:09 +01:00". The offset says what a zone's name would, without
// names that differ between systems ("CET", "W. Europe Standard Time").

#include <QDateTime>
#include <QString>

QString LocalTimeText(const QDateTime &time);

// The offset from UTC of the local clock at `time`, "+01:00" (summer time included).
QString UtcOffsetText(const QDateTime &time);

// `utcTime` (ISO 8601) as the clock of whoever wrote it showed it: shifted by `offset` ("+01:00",
// as UtcOffsetText writes it) and followed by it. Without a valid offset (a line older than the
// field), on this machine's clock (LocalTimeText); `utcTime` itself when it is no time.
QString WriterTimeText(const QString &utcTime, const QString &offset);
