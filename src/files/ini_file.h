#pragma once

#include "codepage.h"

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
class IniFile {
public:
    IniFile() = default;
    // A missing or unreadable file reads as an empty one: every key gives its default. So does
    // anything but a regular file, and a file of more than kMaxInputBytes.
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
    struct Entry {
        QString section; // case-folded
        QString key;     // case-folded
        QString value;
    };
    std::vector<Entry> entries;
};
