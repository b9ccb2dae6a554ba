/*
 * Parses settings text into sections and entries and looks values up by section and key, letter
 * case ignored. load() and fromBytes() lead to fromText(), which runs scanLines twice, first to
 * count and then to fill the lists. These hold positions in the one stored text instead of copies,
 * and a string is made when a value or key is asked for. ReadInteger builds on ReadString, so both
 * find the same entry.
 */
#include "ini_file.h"

#include "base/number_text.h"
#include "text_decoding.h"

#include "file_io.h"

#include <algorithm>

namespace {
std::optional<int32_t> parseHex(QStringView digits) {
    // Eight digits fill 32 bits; a longer number is refused rather than cut.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    for (const QChar c : digits) {
        // isDigit() also accepts digits of other scripts, so the code is held to ASCII before u'0'
        // is subtracted.
        const int digit = c.isDigit() && c.unicode() < 0x80 ? c.unicode() - u'0'
                          : (c >= u'a' && c <= u'f')        ? c.unicode() - u'a' + 10
                          : (c >= u'A' && c <= u'F')        ? c.unicode() - u'A' + 10
                                                            : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    // The upper half of the range becomes negative: FFFFFFFF gives -1 and 80000000 the lowest
    // int32_t.
    return static_cast<int32_t>(value);
}
} // namespace

IniFile IniFile::load(const QString &path, const CodePage &page) {
    // Only a regular file of bounded size is read: a FIFO or a device in its place must not
    // keep the program from starting.
    const Result<QByteArray> file = ReadRegularFile(path, kMaxSettingsBytes);
    // A file that cannot be read gives an empty IniFile, whose reads return the caller's defaults;
    // the reason is dropped.
    return file ? fromBytes(*file, page) : IniFile();
}

IniFile IniFile::fromBytes(QByteArrayView bytes, const CodePage &page) {
    return fromText(DecodeTextFile(bytes, page));
}

namespace {
bool blank(QChar c) {
    // Takes in tabs and other control characters below the space, but not the no-break space.
    return c.unicode() <= 0x20;
}

// The lines of `text` as sections and entries, for `section(start, length)` and
// `entry(keyStart, keyLength, valueStart, valueLength)`: positions in the text, blanks trimmed,
// the value without its one pair of quotes.
template <typename OnSection, typename OnEntry>
void scanLines(const QString &text, OnSection section, OnEntry entry) {
    bool inSection = false;
    qsizetype start = 0;
    const qsizetype size = text.size();
    auto trim = [&text](qsizetype &from, qsizetype &to) {
        while (from < to && blank(text[from]))
            ++from;
        while (to > from && blank(text[to - 1]))
            --to;
    };
    while (start < size) {
        qsizetype end = start;
        // Either character ends a line, so CR LF yields an extra empty line, which is skipped
        // below.
        while (end < size && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        qsizetype from = start;
        qsizetype to = end;
        start = end + 1;
        trim(from, to);
        if (from == to)
            continue;
        if (text[from] == u'[') {
            const qsizetype close = QStringView(text).mid(from, to - from).indexOf(u']');
            // A header without a closing bracket ends the current section as well, and entries are
            // dropped until the next good header. "[]" passes, with an empty name, and text after
            // the bracket is ignored.
            inSection = close > 0;
            if (inSection) {
                qsizetype nameFrom = from + 1;
                qsizetype nameTo = from + close;
                trim(nameFrom, nameTo);
                section(nameFrom, nameTo - nameFrom);
            }
            continue;
        }
        const qsizetype equals = QStringView(text).mid(from, to - from).indexOf(u'=');
        // Entries before the first header are skipped, as are lines without a key. A semicolon
        // starts a comment only at the start of a line; within a value it is kept.
        if (!inSection || text[from] == u';' || equals <= 0)
            continue;
        qsizetype keyFrom = from;
        qsizetype keyTo = from + equals;
        trim(keyFrom, keyTo);
        if (keyFrom == keyTo)
            continue;
        // Split at the first equals sign, so a=b=c gives the key a and the value b=c.
        qsizetype valueFrom = from + equals + 1;
        qsizetype valueTo = to;
        trim(valueFrom, valueTo);
        // At least two characters, so that a lone quote is not taken for both ends. Blanks inside
        // the quotes survive, as the trimming is already done.
        if (valueTo - valueFrom >= 2 && text[valueFrom] == text[valueTo - 1] &&
            (text[valueFrom] == u'"' || text[valueFrom] == u'\'')) {
            ++valueFrom;
            --valueTo;
        }
        entry(keyFrom, keyTo - keyFrom, valueFrom, valueTo - valueFrom);
    }
}
} // namespace

IniFile IniFile::fromText(const QString &text) {
    IniFile ini;
    // Set before scanning and not to be changed afterwards, since the spans are positions in this
    // very text.
    ini.text = text;
    // Counted first, so that the lists take the room they need and no more.
    size_t sectionCount = 0;
    size_t entryCount = 0;
    scanLines(
        ini.text, [&](qsizetype, qsizetype) { ++sectionCount; },
        [&](qsizetype, qsizetype, qsizetype, qsizetype) { ++entryCount; });
    ini.sections.reserve(sectionCount);
    ini.entries.reserve(entryCount);
    auto span = [](qsizetype start, qsizetype length) {
        return Span{static_cast<int32_t>(start), static_cast<int32_t>(length)};
    };
    scanLines(
        ini.text,
        [&](qsizetype start, qsizetype length) { ini.sections.push_back(span(start, length)); },
        [&](qsizetype keyStart, qsizetype keyLength, qsizetype valueStart, qsizetype valueLength) {
            // The entry belongs to the section added last. scanLines reports entries only after a
            // section, so the index is not below 0.
            ini.entries.push_back({static_cast<int32_t>(ini.sections.size()) - 1,
                                   span(keyStart, keyLength), span(valueStart, valueLength)});
        });
    return ini;
}

bool IniFile::names(Span span, const QString &name) const {
    return view(span).compare(name, Qt::CaseInsensitive) == 0;
}

// The first match in the file wins, and a section that appears twice is searched in both places. A
// key with an empty value returns that empty text, not the default.
QString IniFile::ReadString(const QString &section, const QString &key,
                            const QString &defaultValue) const {
    int32_t checkedSection = -1; // the section last found to be `section`
    for (const Entry &entry : entries) {
        // Entries of a section follow one another, so its name is compared once and not again for
        // each of its entries.
        if (entry.section != checkedSection) {
            if (!names(sections[static_cast<size_t>(entry.section)], section))
                continue;
            checkedSection = entry.section;
        }
        if (names(entry.key, key))
            return view(entry.value).toString();
    }
    return defaultValue;
}

std::vector<QString> IniFile::Keys(const QString &section) const {
    std::vector<QString> keys;
    for (const Entry &entry : entries) {
        if (!names(sections[static_cast<size_t>(entry.section)], section))
            continue;
        // Folded so that Port and PORT count as one key, in the order of first appearance;
        // ReadString finds it in this form too.
        const QString key = view(entry.key).toString().toCaseFolded();
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    return keys;
}

int32_t IniFile::ReadInteger(const QString &section, const QString &key,
                             int32_t defaultValue) const {
    const QString text = ReadString(section, key, QString());
    // Hexadecimal needs at least one digit after the prefix: 0x1F gives 1 * 16 + 15 = 31, while
    // 0x123456789, with nine digits, gives the default. A sign before the prefix leads to
    // ParseInteger instead.
    if (text.size() >= 3 && text.startsWith(u'0') && (text[1] == u'x' || text[1] == u'X'))
        return parseHex(QStringView(text).mid(2)).value_or(defaultValue);
    return ParseInteger(text).value_or(defaultValue);
}
