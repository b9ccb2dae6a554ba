#pragma once

// A udev rule line read as udev reads it (udev(7)): comma-separated keys, each KEY or KEY{ATTR},
// an operator and a value in double quotes. Match keys take "==" or "!=" and a value of glob
// patterns separated by '|', which udev matches as fnmatch(3) does; assignment keys take "=",
// "+=", "-=" or ":=". A rule that does not read so is no rule.

#include <QString>
#include <QStringList>

#include <fnmatch.h>

#include <optional>
#include <vector>

struct UdevKey {
    QString key;       // KERNEL, ATTRS, TAG, ...
    QString attribute; // for ATTRS{manufacturer}: manufacturer
    QString op;
    QString value;
};

// The keys of `line`, or nothing when it is no rule udev would read as written.
inline std::optional<std::vector<UdevKey>> ParseUdevRule(const QString &line) {
    static const QStringList matchKeys = {QStringLiteral("KERNEL"), QStringLiteral("SUBSYSTEM"),
                                          QStringLiteral("ATTRS")};
    static const QStringList assignKeys = {QStringLiteral("TAG"), QStringLiteral("GROUP"),
                                           QStringLiteral("MODE")};
    std::vector<UdevKey> keys;
    qsizetype at = 0;
    const auto blanks = [&] {
        while (at < line.size() && line[at] == u' ')
            ++at;
    };
    while (true) {
        blanks();
        UdevKey key;
        while (at < line.size() && line[at].isUpper())
            key.key += line[at++];
        if (at < line.size() && line[at] == u'{') {
            const qsizetype end = line.indexOf(u'}', at);
            if (end < 0)
                return std::nullopt;
            key.attribute = line.mid(at + 1, end - at - 1);
            at = end + 1;
        }
        while (at < line.size() && QStringLiteral("=!+-:").contains(line[at]))
            key.op += line[at++];
        const bool match = matchKeys.contains(key.key);
        if (!(match ? (key.op == u"==" || key.op == u"!=")
                    : assignKeys.contains(key.key) &&
                          QStringList{QStringLiteral("="), QStringLiteral("+="),
                                      QStringLiteral("-="), QStringLiteral(":=")}
                              .contains(key.op)))
            return std::nullopt;
        if ((key.key == u"ATTRS") == key.attribute.isEmpty())
            return std::nullopt;
        if (at >= line.size() || line[at] != u'"')
            return std::nullopt;
        const qsizetype end = line.indexOf(u'"', at + 1);
        if (end < 0)
            return std::nullopt;
        key.value = line.mid(at + 1, end - at - 1);
        if (key.value.contains(u'\\'))
            return std::nullopt;
        at = end + 1;
        keys.push_back(key);
        blanks();
        if (at == line.size())
            return keys;
        if (line[at] != u',')
            return std::nullopt;
        ++at;
    }
}

// Whether a match value (patterns separated by '|') matches `text`, as udev matches it.
inline bool UdevMatches(const QString &value, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    for (const QString &pattern : value.split(u'|')) {
        if (fnmatch(pattern.toUtf8().constData(), bytes.constData(), 0) == 0)
            return true;
    }
    return false;
}

// The value of `key` (with `attribute`) in `keys`; empty when it has none.
inline QString UdevValue(const std::vector<UdevKey> &keys, const QString &key,
                         const QString &attribute = QString()) {
    for (const UdevKey &k : keys) {
        if (k.key == key && k.attribute == attribute)
            return k.value;
    }
    return QString();
}
