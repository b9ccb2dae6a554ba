#pragma once

// A time as the operator's clock shows it, written the same way on every platform and in every
// record: the local date and time, then that clock's offset from UTC on that date (summer time
// included), "2026-12-17 14:05:09 +01:00". The offset says what a zone's name would, without
// names that differ between systems ("CET", "W. Europe Standard Time").

#include <QDateTime>
#include <QString>

QString LocalTimeText(const QDateTime &time);
