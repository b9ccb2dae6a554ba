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
    struct Tables {
        std::array<char16_t, 128> toWide{};
        // For each code unit of the Basic Multilingual Plane, its byte above 0x7F or 0.
        std::array<unsigned char, 0x10000> toByte{};
    };

    CodePage(QString name, std::shared_ptr<const Tables> tables)
        : pageName(std::move(name)), tables(std::move(tables)) {}
    static const std::vector<CodePage> &all();

    QString pageName;
    std::shared_ptr<const Tables> tables; // shared by every copy, never changed
};
