#pragma once

// The code pages the settings can name ([UC] CodePage, --codepage): windows-1251 by default and
// the other single-byte pages of codepage_tables.h, found by name or alias.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// A single-byte code page: how the texts of .ucd files, command lines and replies are turned
// into bytes and back. Bytes 0x00-0x7F are ASCII in every code page known here. A character the
// code page cannot represent is written as '?'.
class CodePage {
public:
    static constexpr const char *kDefaultName = "windows-1251";

    // The code page of that name or alias, letter case ignored; none for an unknown name.
    static std::optional<CodePage> byName(const QString &name);
    static CodePage defaultPage();
    static QStringList knownNames();

    QString name() const { return pageName; }
    QString toUnicode(QByteArrayView bytes) const;
    QByteArray fromUnicode(QStringView text) const;

private:
    // The bytes above 0x7F of a code page name few blocks of 256 code units (Cyrillic, Latin-1,
    // punctuation, box drawing): toByte is a table of those blocks, not of all 65,536 units.
    struct Tables {
        std::array<char16_t, 128> toWide{};
        // For each high byte of a code unit, its block in `blocks`; block 0 holds no byte.
        std::array<unsigned char, 256> blockOf{};
        // For each low byte in a block, the code unit's byte above 0x7F, or 0.
        std::vector<std::array<unsigned char, 256>> blocks;

        unsigned char toByte(char16_t unit) const {
            return blocks[blockOf[unit >> 8]][unit & 0xff];
        }
    };

    CodePage(QString name, std::shared_ptr<const Tables> tables)
        : pageName(std::move(name)), tables(std::move(tables)) {}
    static const std::vector<CodePage> &all();

    QString pageName;
    std::shared_ptr<const Tables> tables; // shared by every copy, never changed
};
