/*
 * Builds the hashed spelling of a pack path from a kept prefix, a length byte and an MD5 digest.
 * The Solid and Mobil variants find their folder in the path and pass everything up to its end as
 * the prefix to HashedPackFileName, which lower-cases and hashes the rest. No state is kept, and
 * the buffer stays untouched when a call fails.
 */
#include "format/pack/PackHashedFileName.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <string_view>

namespace DodoFormat {

namespace pack_hashed_file_name_detail {

constexpr std::size_t HashedNameMaxRestLength = 160;
constexpr std::string_view HashedNameSolidFolder = "\\Media\\Solid\\";
constexpr std::string_view HashedNameMobilFolder = "\\Mobil\\";

// Advances out by two digits and writes no terminator; 0x1F becomes "F1".
void HashedNameAppendByte(char*& out, unsigned value)
{
    constexpr char digits[] = "0123456789ABCDEF";
    *out++ = digits[value & 0xF];
    *out++ = digits[(value >> 4) & 0xF];
}

bool HashedNameUnderFolder(const char* path, std::string_view folder, char* buffer, std::size_t capacity)
{
    if (path == nullptr || buffer == nullptr) {
        return false;
    }
    const std::string_view text(path);
    // The first occurrence decides the split. In "Skins\Media\Solid\Rock.gbx" it is at 5, the
    // folder is 13 long, so the prefix takes 18 characters and "Rock.gbx" is hashed.
    const std::size_t position = text.find(folder);
    if (position == std::string_view::npos || position == 0) {
        return false;
    }
    const std::size_t prefixLength = position + folder.size();
    // The prefix is a copy of the path's start; it has to be its own string.
    std::array<char, 1024> prefix{};
    // Equality is refused as well, since the terminator needs the last element.
    if (prefixLength >= prefix.size()) {
        return false;
    }
    std::memcpy(prefix.data(), path, prefixLength);
    prefix[prefixLength] = '\0';
    return HashedPackFileName(path, prefix.data(), buffer, capacity);
}

}  // namespace pack_hashed_file_name_detail

bool HashedPackFileName(const char* path, const char* prefix, char* buffer, std::size_t capacity)
{
    namespace d = pack_hashed_file_name_detail;
    if (path == nullptr || prefix == nullptr || buffer == nullptr) {
        return false;
    }
    const std::string_view text(path);
    const std::string_view head(prefix);
    // The prefix is compared with case; substr clamps, so a path shorter than the prefix just
    // compares unequal.
    if (text.substr(0, head.size()) != head) {
        return false;
    }
    const std::string_view rest = text.substr(head.size());
    // The limit keeps the rest inside lowered and its length inside one byte.
    if (rest.size() >= d::HashedNameMaxRestLength) {
        return false;
    }
    // Two digits for the length and 32 for the digest: an 18-character prefix gives 52, so the
    // buffer needs at least 53 with the terminator.
    const std::size_t outputLength = head.size() + 2 + 32;
    if (capacity <= outputLength) {
        return false;
    }

    std::array<unsigned char, d::HashedNameMaxRestLength> lowered{};
    // Rests that differ only in ASCII case therefore get the same hash.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        lowered[i] = static_cast<unsigned char>(c);
    }
    std::array<unsigned char, 16> digest{};
    unsigned int digestLength = 0;
    if (EVP_Digest(lowered.data(), rest.size(), digest.data(), &digestLength, EVP_md5(), nullptr) != 1 ||
        digestLength != digest.size()) {
        return false;
    }

    // The prefix may be the buffer's own start; move it before writing digits.
    std::memmove(buffer, prefix, head.size());
    char* out = buffer + head.size();
    // A rest of 8 characters is written as "80".
    d::HashedNameAppendByte(out, static_cast<unsigned>(rest.size()));
    for (unsigned char byte : digest) {
        d::HashedNameAppendByte(out, byte);
    }
    *out = '\0';
    return true;
}

bool HashedSolidPackFileName(const char* path, char* buffer, std::size_t capacity)
{
    namespace d = pack_hashed_file_name_detail;
    return d::HashedNameUnderFolder(path, d::HashedNameSolidFolder, buffer, capacity);
}

bool HashedMobilPackFileName(const char* path, char* buffer, std::size_t capacity)
{
    namespace d = pack_hashed_file_name_detail;
    return d::HashedNameUnderFolder(path, d::HashedNameMobilFolder, buffer, capacity);
}

bool IsMediaSolidPath(const char* path)
{
    namespace d = pack_hashed_file_name_detail;
    // Unlike the hashing functions, this also accepts the folder at the very start of the path.
    return path != nullptr && std::string_view(path).find(d::HashedNameSolidFolder) != std::string_view::npos;
}

bool IsMobilPath(const char* path)
{
    namespace d = pack_hashed_file_name_detail;
    return path != nullptr && std::string_view(path).find(d::HashedNameMobilFolder) != std::string_view::npos;
}

}  // namespace DodoFormat
