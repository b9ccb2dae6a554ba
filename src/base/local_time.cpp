/*
 * Writes times as a clock reading followed by its UTC offset, for this machine's clock or for a
 * writer's recorded offset. Both paths first shift the time to the wanted offset and then share
 * one formatter, which does no conversion itself.
 */
#include "local_time.h"

#include <QRegularExpression>

#include <cstdlib>
#include <optional>

namespace {
// "+01:00" of an offset in seconds.
QString offsetText(int offset) {
    // The sign is taken separately, so -5400 gives 90 minutes and "-01:30"; seconds beyond a whole
    // minute are dropped.
    const int minutes = std::abs(offset) / 60;
    return (offset < 0 ? u'-' : u'+') + QStringLiteral("%1:%2")
                                            .arg(minutes / 60, 2, 10, QChar(u'0'))
                                            .arg(minutes % 60, 2, 10, QChar(u'0'));
}

// The seconds of "+01:00"; nothing when it is not such a text or beyond any zone's (±18:00).
std::optional<int> offsetOf(const QString &text) {
    static const QRegularExpression form(QStringLiteral("^([+-])([0-9]{2}):([0-5][0-9])$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int seconds = (match.captured(2).toInt() * 60 + match.captured(3).toInt()) * 60;
    // The pattern admits hours up to 99, so the range is checked here: "+18:00" passes, "+18:01"
    // does not.
    if (seconds > 18 * 3600)
        return std::nullopt;
    return match.captured(1) == u"-" ? -seconds : seconds;
}

QString shown(const QDateTime &time, int offset) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + offsetText(offset);
}
} // namespace

QString LocalTimeText(const QDateTime &time) {
    const QDateTime local = time.toLocalTime();
    return shown(local, local.offsetFromUtc());
}

QString UtcOffsetText(const QDateTime &time) {
    return offsetText(time.toLocalTime().offsetFromUtc());
}

QString WriterTimeText(const QString &utcTime, const QString &offset) {
    // The text should carry its "Z" or offset, since Qt reads an ISO time without one as local.
    const QDateTime time = QDateTime::fromString(utcTime, Qt::ISODateWithMs);
    if (!time.isValid())
        return utcTime;
    const std::optional<int> seconds = offsetOf(offset);
    if (!seconds)
        return LocalTimeText(time);
    // 12:00:00Z with "+02:00" is shown as 14:00:00 +02:00.
    return shown(time.toOffsetFromUtc(*seconds), *seconds);
}
