/*
 * Feeds bytes to nettle's SHA-256 context and spells a finished digest in hex. `of` runs a whole
 * hash on a local object, so it leaves any hash still being fed alone.
 */
#include "sha256.h"

void Sha256::add(QByteArrayView bytes) {
    sha256_update(&context, static_cast<size_t>(bytes.size()),
                  reinterpret_cast<const uint8_t *>(bytes.data()));
}

Sha256::Digest Sha256::digest() {
    Digest out{};
    sha256_digest(&context, out.size(), out.data());
    return out;
}

Sha256::Digest Sha256::of(QByteArrayView bytes) {
    Sha256 hash;
    hash.add(bytes);
    return hash.digest();
}

QString Sha256::hex(const Digest &digest) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    // Two digits a byte, high half first: 0x0A gives "0a".
    QString text(static_cast<qsizetype>(digest.size() * 2), Qt::Uninitialized);
    QChar *out = text.data();
    for (const uint8_t byte : digest) {
        *out++ = QChar(kDigits[byte >> 4]);
        *out++ = QChar(kDigits[byte & 0xF]);
    }
    return text;
}
