#pragma once

#include "base/codepage.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

// A settings or language file of sections and key=value lines, read once.
//
// Reading rules: section names and keys match without regard to letter case; the value is the
// text after the first '=' with blanks removed from both ends and then one pair of equal quote
// characters (' or ") around it removed; a key with nothing after '=' gives the empty text, not
// the default. Lines beginning with ';' are comments; the first occurrence of a key wins.
//
// The file's text is kept once, and each entry as places in it, so that a file takes memory in
// proportion to its size (about 8 times its bytes at most), however many lines it holds.
class IniFile {
public:
    IniFile() = default;
    // A missing or unreadable file reads as an empty one: every key gives its default. So does
    // anything but a regular file, and a file of more than kMaxSettingsBytes.
    static IniFile load(const QString &path, const CodePage &page);
    static IniFile fromBytes(QByteArrayView bytes, const CodePage &page);
    static IniFile fromText(const QString &text);

    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // "0x"/"0X" followed by hexadecimal digits (32 bits), or a decimal whole number with an
    // optional sign within 32 bits; anything else gives the default.
    int32_t ReadInteger(const QString &section, const QString &key, int32_t defaultValue) const;
    // The keys of a section in file order, case-folded, each once.
    std::vector<QString> Keys(const QString &section) const;

private:
    // A piece of `text`.
    struct Span {
        int32_t start = 0;
        int32_t length = 0;
    };
    struct Entry {
        int32_t section; // index into `sections`
        Span key;
        Span value;
    };
    QStringView view(Span span) const { return QStringView(text).mid(span.start, span.length); }
    // Whether `span` names `name`, without regard to letter case.
    bool names(Span span, const QString &name) const;

    QString text;
    std::vector<Span> sections;
    std::vector<Entry> entries;
};
