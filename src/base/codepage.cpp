/*
 * Converts between UTF-16 text and single-byte code pages through lookup tables built once, on
 * first use, from the static table data. Each page has a forward array for bytes from 0x80 up and
 * a reverse map split into blocks. Lookup by name, the default page and the list of names all draw
 * on that one vector, whose order must match the static data.
 */
#include "codepage.h"

#include "codepage_tables.h"

const std::vector<CodePage> &CodePage::all() {
    static const std::vector<CodePage> pages = [] {
        std::vector<CodePage> built;
        for (const auto &table : kesta::codepage_tables::tables) {
            auto tables = std::make_shared<Tables>();
            tables->toWide = table.upper;
            tables->blocks.emplace_back(); // block 0: no byte
            for (size_t i = 0; i < table.upper.size(); ++i) {
                const char16_t unit = table.upper[i];
                unsigned char &block = tables->blockOf[unit >> 8];
                // 0 means no block yet for this high byte. In windows-1251 byte 0xC0 is U+0410: i
                // = 0x40 is stored in the block of high byte 0x04, at index 0x10, as 0x80 + 0x40.
                if (block == 0) {
                    block = static_cast<unsigned char>(tables->blocks.size());
                    tables->blocks.emplace_back();
                }
                tables->blocks[block][unit & 0xff] = static_cast<unsigned char>(0x80 + i);
            }
            built.push_back(CodePage(QString::fromLatin1(table.name), std::move(tables)));
        }
        return built;
    }();
    return pages;
}

std::optional<CodePage> CodePage::byName(const QString &name) {
    const QString wanted = name.trimmed().toLower();
    for (size_t i = 0; i < std::size(kesta::codepage_tables::tables); ++i) {
        const auto &table = kesta::codepage_tables::tables[i];
        bool match = wanted == QLatin1String(table.name);
        // The alias list ends with a null pointer; only the wanted name is lowercased, so names
        // and aliases must be lower case in the table.
        for (const char *const *alias = table.aliases; !match && *alias; ++alias)
            match = wanted == QLatin1String(*alias);
        if (match)
            return all()[i];
    }
    return std::nullopt;
}

CodePage CodePage::defaultPage() {
    // Dereferenced unchecked: the default name must stay in the table.
    return *byName(QString::fromLatin1(kDefaultName));
}

QStringList CodePage::knownNames() {
    QStringList names;
    for (const CodePage &page : all())
        names << page.name();
    return names;
}

QString CodePage::toUnicode(QByteArrayView bytes) const {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b < 0x80 ? char16_t(b) : tables->toWide[b - 0x80u]);
    }
    return text;
}

QByteArray CodePage::fromUnicode(QStringView text) const {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes.append(static_cast<char>(unit));
            continue;
        }
        // 0 can mean "no such byte" because units below 0x80 were handled above.
        const unsigned char b = tables->toByte(unit);
        bytes.append(b != 0 ? static_cast<char>(b) : '?');
        // A character outside the Basic Multilingual Plane is one character: one '?'.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
    }
    return bytes;
}
