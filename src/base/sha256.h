#pragma once

// SHA-256, as the write log's chain and its readers hash lines: through nettle, which uses the
// processor's SHA instructions where it has them, so that checking a log costs about what reading
// it does.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

#include <nettle/sha2.h>

// A hash fed piece by piece.
class Sha256 {
public:
    static constexpr size_t kSize = SHA256_DIGEST_SIZE;
    using Digest = std::array<uint8_t, kSize>;

    Sha256() { sha256_init(&context); }
    void add(QByteArrayView bytes);
    // The hash of everything added; the hash starts again, empty.
    Digest digest();

    // The hash of `bytes`, and a hash in lower-case hex.
    static Digest of(QByteArrayView bytes);
    static QString hex(const Digest &digest);

private:
    sha256_ctx context{};
};
