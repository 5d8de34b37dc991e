/*
 * Derives a stable text key from a triangle list by hashing its count and coordinates. Values are
 * split into big-endian bytes, gathered in a staging array and passed to SHA-256 in blocks. Block
 * boundaries do not affect the digest, but the order and width of the values do.
 */
#include "viewer/loading/CollisionMapKey.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>

#include <bit>
#include <cstdint>

namespace quenwick::viewer {

namespace collision_map_key_detail {

constexpr qsizetype StagingBytes = 65536;

// Bytes go to the hash in large pieces: one call per coordinate would cost
// more than the hashing itself.
class StagedHash {
public:
    // The size is tested after a whole value is appended, so up to 7 bytes can go past the limit.
    StagedHash() { staging_.reserve(StagingBytes + 8); }

    void appendBigEndian(std::uint64_t value, int byteCount)
    {
        // Shifting makes the bytes independent of the host's order: 1.0f, pattern 0x3f800000,
        // gives 3f 80 00 00.
        for (int shift = (byteCount - 1) * 8; shift >= 0; shift -= 8) {
            staging_.append(static_cast<char>((value >> shift) & 0xffu));
        }
        if (staging_.size() >= StagingBytes) {
            flush();
        }
    }

    QByteArray hex()
    {
        // Without this flush the bytes still staged would be missing from the digest.
        flush();
        return hash_.result().toHex();
    }

private:
    void flush()
    {
        if (!staging_.isEmpty()) {
            hash_.addData(staging_);
            staging_.clear();
        }
    }

    QCryptographicHash hash_{QCryptographicHash::Sha256};
    QByteArray staging_;
};

}  // namespace collision_map_key_detail

QString CollisionMapKey(const ViewerTriangles& triangles)
{
    collision_map_key_detail::StagedHash hash;
    hash.appendBigEndian(static_cast<std::uint64_t>(triangles.size()), 8);
    for (const ViewerTriangle& triangle : triangles) {
        for (const vantorel::Vector3& vertex : {triangle.a, triangle.b, triangle.c}) {
            for (const float coordinate : {vertex.x, vertex.y, vertex.z}) {
                // Bit patterns are hashed, not numeric values, so 0.0 and -0.0 give different
                // keys.
                hash.appendBigEndian(std::bit_cast<std::uint32_t>(coordinate), 4);
            }
        }
    }
    return QStringLiteral("collision-sha256:") + QString::fromLatin1(hash.hex());
}

}  // namespace quenwick::viewer
