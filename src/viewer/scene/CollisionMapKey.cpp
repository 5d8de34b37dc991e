/*
 * Builds a map's key by writing its triangles as a big-endian byte stream and hashing that with
 * SHA-256. The bytes gather in a staging buffer and reach the hash in blocks; block size does not
 * affect the digest, only the byte order does.
 */
#include "viewer/scene/CollisionMapKey.h"

#include <QtCore/QCryptographicHash>

#include <bit>
#include <cstdint>

namespace quenwick::viewer {

namespace collision_map_key_detail {

constexpr qsizetype StagingBytes = 65536;

class StagedHash {
public:
    // The 8 spare bytes hold a value that starts just below the limit, as fullness is tested after
    // appending.
    StagedHash() : hash_(QCryptographicHash::Sha256) { staging_.reserve(StagingBytes + 8); }

    // Highest byte first: with 4 bytes the shifts are 24, 16, 8, 0, whatever the host's byte
    // order.
    void BigEndian(std::uint64_t value, int bytes)
    {
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
            staging_.append(static_cast<char>((value >> shift) & 0xFFu));
        }
        if (staging_.size() >= StagingBytes) {
            Flush();
        }
    }

    QByteArray Finish()
    {
        if (!staging_.isEmpty()) {
            Flush();
        }
        return hash_.result();
    }

private:
    void Flush()
    {
        hash_.addData(staging_);
        staging_.clear();
    }

    QCryptographicHash hash_;
    QByteArray staging_;
};

}  // namespace collision_map_key_detail

QString CollisionMapKey(const std::vector<vantorel::experimental::PhysicsSandboxCollisionTriangle>& triangles)
{
    collision_map_key_detail::StagedHash hash;
    hash.BigEndian(triangles.size(), 8);
    for (const auto& triangle : triangles) {
        for (const vantorel::Vector3& corner : {triangle.a, triangle.b, triangle.c}) {
            for (const float coordinate : {corner.x, corner.y, corner.z}) {
                // Bit patterns are hashed, so 0.0 and -0.0 give different keys.
                hash.BigEndian(std::bit_cast<std::uint32_t>(coordinate), 4);
            }
        }
    }
    return QStringLiteral("collision-sha256:") + QString::fromLatin1(hash.Finish().toHex());
}

}  // namespace quenwick::viewer
