#include "ini_file.h"

#include "base/number_text.h"
#include "base/text_rules.h"
#include "text_decoding.h"

#include "file_io.h"

#include <algorithm>

namespace {
QString unquoted(const QString &value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\''))
        return value.mid(1, value.size() - 2);
    return value;
}

std::optional<int32_t> parseHex(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    for (const QChar c : digits) {
        const int digit = c.isDigit() && c.unicode() < 0x80 ? c.unicode() - u'0'
                          : (c >= u'a' && c <= u'f')        ? c.unicode() - u'a' + 10
                          : (c >= u'A' && c <= u'F')        ? c.unicode() - u'A' + 10
                                                            : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(value);
}
} // namespace

IniFile IniFile::load(const QString &path, const CodePage &page) {
    // Only a regular file of bounded size is read: a FIFO or a device in its place must not
    // keep the program from starting.
    const Result<QByteArray> file = ReadRegularFile(path);
    return file ? fromBytes(*file, page) : IniFile();
}

IniFile IniFile::fromBytes(QByteArrayView bytes, const CodePage &page) {
    return fromText(DecodeTextFile(bytes, page));
}

IniFile IniFile::fromText(const QString &text) {
    IniFile ini;
    QString section;
    bool inSection = false;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QString line = TrimBlanks(text.mid(start, end - start));
        start = end + 1;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            inSection = close > 0;
            if (inSection)
                section = TrimBlanks(line.mid(1, close - 1)).toCaseFolded();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || line.startsWith(u';') || equals <= 0)
            continue;
        const QString key = TrimBlanks(line.left(equals)).toCaseFolded();
        if (!key.isEmpty())
            ini.entries.push_back({section, key, unquoted(TrimBlanks(line.mid(equals + 1)))});
    }
    return ini;
}

QString IniFile::ReadString(const QString &section, const QString &key,
                            const QString &defaultValue) const {
    const QString wantedSection = section.toCaseFolded();
    const QString wantedKey = key.toCaseFolded();
    for (const Entry &entry : entries) {
        if (entry.section == wantedSection && entry.key == wantedKey)
            return entry.value;
    }
    return defaultValue;
}

std::vector<QString> IniFile::Keys(const QString &section) const {
    const QString wanted = section.toCaseFolded();
    std::vector<QString> keys;
    for (const Entry &entry : entries) {
        if (entry.section == wanted && std::find(keys.begin(), keys.end(), entry.key) == keys.end())
            keys.push_back(entry.key);
    }
    return keys;
}

int32_t IniFile::ReadInteger(const QString &section, const QString &key,
                             int32_t defaultValue) const {
    const QString text = ReadString(section, key, QString());
    if (text.size() >= 3 && text.startsWith(u'0') && (text[1] == u'x' || text[1] == u'X'))
        return parseHex(QStringView(text).mid(2)).value_or(defaultValue);
    return ParseInteger(text).value_or(defaultValue);
}
