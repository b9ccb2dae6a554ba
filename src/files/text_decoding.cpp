/*
 * Picks the encoding of a file from its first bytes, and failing that from whether all of it
 * decodes as UTF-8.
 */
#include "text_decoding.h"

#include <QStringDecoder>

namespace {
bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char b : prefix) {
        // Plain char may be signed, and 0xEF would then compare as a negative number.
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    }
    return true;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, bool *error) {
    // Stateless makes a sequence cut off at the end of the bytes count as an error, not as one
    // awaiting more input.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (error)
        *error = decoder.hasError();
    return text;
}
} // namespace

QString DecodeTextFile(QByteArrayView bytes, const CodePage &page) {
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return decodeWith(QStringConverter::Utf8, bytes.sliced(3), nullptr);
    if (startsWith(bytes, {0xFF, 0xFE}))
        return decodeWith(QStringConverter::Utf16LE, bytes.sliced(2), nullptr);
    if (startsWith(bytes, {0xFE, 0xFF}))
        return decodeWith(QStringConverter::Utf16BE, bytes.sliced(2), nullptr);
    bool invalid = false;
    QString text = decodeWith(QStringConverter::Utf8, bytes, &invalid);
    // A single invalid byte sends the whole file to the code page; the two are never mixed.
    return invalid ? page.toUnicode(bytes) : text;
}
