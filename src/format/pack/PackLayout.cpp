/*
 * Decodes the key catalog and the encrypted head of a pack. Both decoders check magic, version and
 * sizes, decrypt with PackCipher, compare an HMAC-MD5, parse through a ByteCursor into local
 * records and hand these over only once everything has passed; on failure the output is empty. The
 * order differs: the catalog's MAC covers the encrypted bytes and is checked before decryption,
 * the pack head's covers the decrypted bytes and is checked after it.
 */
#include "format/pack/PackLayout.h"

#include "format/archive/ByteCursor.h"
#include "format/archive/LittleEndian.h"
#include "format/archive/PackCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <cstring>
#include <limits>
#include <new>

namespace DodoFormat {

namespace PackLayout {
namespace pack_layout_detail {

// A u32-counted name of 1..MaxNameLength bytes without a backslash or NUL.
bool ReadLayoutName(ByteCursor& cursor, std::string& out)
{
    std::string_view text;
    // A backslash in a name would read as a folder separator, and a NUL would cut it short as a C
    // string. The explicit length 2 keeps the NUL in the search set.
    if (!cursor.ReadStringView(text, MaxNameLength) || text.empty() ||
        text.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
        return false;
    }
    out.assign(text);
    return true;
}

// What is left must be fewer than a block of zero bytes.
bool OnlyPaddingLeft(const ByteCursor& cursor)
{
    // Rounding up to whole blocks adds at most BlockSize - 1 bytes, so more left over means the
    // counts do not describe the whole buffer.
    if (cursor.Remaining() >= BlockSize) {
        return false;
    }
    for (u32 i = cursor.Offset(); i < cursor.Size(); ++i) {
        if (cursor.Data()[i] != 0) {
            return false;
        }
    }
    return true;
}

u32 LayoutReadU32(const u8* data)
{
    return LoadLittleEndianU32(data);
}

bool LayoutHmacMd5(const void* key, std::size_t keyLength, const u8* data, std::size_t size,
                   std::array<u8, MacSize>& mac)
{
    // HMAC takes the key length as an int.
    if (keyLength > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    unsigned int macLength = 0;
    const u8* result = HMAC(EVP_md5(), key, static_cast<int>(keyLength), data, size, mac.data(), &macLength);
    return result != nullptr && macLength == MacSize;
}

bool LayoutMd5(const void* data, std::size_t size, std::array<u8, KeySize>& digest)
{
    unsigned int length = 0;
    return EVP_Digest(data, size, digest.data(), &length, EVP_md5(), nullptr) == 1 && length == KeySize;
}

// Wipes a decrypted buffer that held keys before it is released.
struct LayoutSecretBuffer {
    std::vector<u8> bytes;
    // Runs on every way out of the scope, including early returns and exceptions.
    ~LayoutSecretBuffer()
    {
        if (!bytes.empty()) {
            OPENSSL_cleanse(bytes.data(), bytes.size());
        }
    }
};

}  // namespace pack_layout_detail

// The head holds the magic at 0, the version at 4, the record count at 8, the body size at 12 and
// the cipher's reset bytes at 16. The encrypted body follows at CatalogHeadSize, and the MAC ends
// the file.
bool DecodeCatalog(const u8* data, std::size_t size, std::string_view authenticationKey,
                   std::vector<CatalogRecord>& out)
{
    out.clear();
    if (data == nullptr || size < CatalogHeadSize + MacSize) {
        return false;
    }
    if (authenticationKey.empty()) {
        authenticationKey = DefaultCatalogAuthenticationKey;
    }
    if (std::memcmp(data, CatalogMagic.data(), CatalogMagic.size()) != 0 ||
        pack_layout_detail::LayoutReadU32(data + 4) != CatalogVersion) {
        return false;
    }
    const u32 count = pack_layout_detail::LayoutReadU32(data + 8);
    const u32 bodySize = pack_layout_detail::LayoutReadU32(data + 12);
    // The size test above keeps this subtraction from wrapping. Equality is required, so no bytes
    // may follow the MAC.
    if (bodySize % BlockSize != 0 || size - CatalogHeadSize - MacSize != bodySize) {
        return false;
    }

    // Authenticate before anything of the body is looked at.
    std::array<u8, MacSize> mac{};
    const std::size_t macOffset = CatalogHeadSize + bodySize;
    // The MAC covers the head too, so count is authenticated before it is used. CRYPTO_memcmp
    // takes the same time wherever the bytes differ.
    if (!pack_layout_detail::LayoutHmacMd5(authenticationKey.data(), authenticationKey.size(), data, macOffset, mac) ||
        CRYPTO_memcmp(mac.data(), data + macOffset, MacSize) != 0) {
        return false;
    }

    // Smallest record: length word, one name byte, key, checksum.
    constexpr std::size_t minimumRecord = 4 + 1 + KeySize + 4;
    // Bounds the reserve below by what the body can hold: at 25 bytes a record, a 400-byte body
    // allows at most 16.
    if (count > bodySize / minimumRecord || count > MaxCatalogPackCount) {
        return false;
    }

    try {
        std::array<u8, KeySize> bodyKey{};
        // The body key is the MD5 of the authentication key, so one string serves both the MAC and
        // the cipher.
        if (!pack_layout_detail::LayoutMd5(authenticationKey.data(), authenticationKey.size(), bodyKey)) {
            return false;
        }
        PackCipher cipher;
        const bool keyed = cipher.SetKey(bodyKey.data(), bodyKey.size());
        // Wiped before keyed is tested, so the failure path leaves no copy here either.
        OPENSSL_cleanse(bodyKey.data(), bodyKey.size());
        pack_layout_detail::LayoutSecretBuffer body;
        body.bytes.resize(bodySize);
        if (!keyed || !cipher.Reset(data + 16) ||
            !cipher.DecryptBlocks(data + CatalogHeadSize, body.bytes.data(), bodySize / BlockSize)) {
            return false;
        }

        std::vector<CatalogRecord> records;
        records.reserve(count);
        ByteCursor cursor(body.bytes.data(), bodySize);
        for (u32 i = 0; i < count; ++i) {
            CatalogRecord record;
            u32 checksum = 0;
            if (!pack_layout_detail::ReadLayoutName(cursor, record.name) || !cursor.ReadBytes(record.key) ||
                !cursor.ReadNat32(checksum)) {
                return false;
            }
            // The checksum runs over the name and then the key as one sequence, without the length
            // word.
            uLong crc = crc32(0L, Z_NULL, 0);
            crc = crc32(crc, reinterpret_cast<const Bytef*>(record.name.data()), static_cast<uInt>(record.name.size()));
            crc = crc32(crc, record.key.data(), static_cast<uInt>(KeySize));
            if (static_cast<u32>(crc) != checksum) {
                return false;
            }
            records.push_back(std::move(record));
        }
        if (!pack_layout_detail::OnlyPaddingLeft(cursor)) {
            return false;
        }
        out = std::move(records);
        return true;
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
}

// Bytes the entry takes up in the pack. An encrypted payload is rounded up to 8 and preceded or
// accompanied by IvSize more bytes: 13 gives 16 + IvSize, 24 gives 24 + IvSize.
bool EntryStoredByteCount(const PackFileEntry& entry, u64& count)
{
    const u64 payload = entry.StoredSize();
    if (!entry.IsEncrypted()) {
        count = payload;
        return true;
    }
    // 0xFFFFFFF8 is the largest multiple of 8 in 32 bits; anything above it would round up to
    // 2^32.
    if (payload > 0xFFFFFFF8u) {
        return false;
    }
    count = ((payload + 7) & ~u64{7}) + IvSize;
    return true;
}

// A compressed size of 10 allows 10384 bytes. Sizes that come from a 32-bit field cannot overflow
// the product.
u64 MaxInflatedSize(u64 compressedSize)
{
    // Deflate cannot expand data by more than 1032 to 1; the slack covers
    // the stream's header and trailer.
    return compressedSize * 1032 + 64;
}

// The plain prefix holds the magic at 0, the version at 4 and the head size at 8. The MAC follows
// at PackPrefixSize, then the cipher's reset bytes, then the encrypted head at PackHeadOffset.
bool DecodePackHead(const u8* data, std::size_t size, const std::array<u8, KeySize>& key, PackHead& out)
{
    out = PackHead{};
    if (data == nullptr || size < PackHeadOffset) {
        return false;
    }
    if (std::memcmp(data, PackMagic.data(), PackMagic.size()) != 0 ||
        pack_layout_detail::LayoutReadU32(data + 4) != PackVersion) {
        return false;
    }
    const u32 headSize = pack_layout_detail::LayoutReadU32(data + 8);
    if (headSize == 0 || headSize % BlockSize != 0 || headSize > size - PackHeadOffset) {
        return false;
    }

    try {
        // The MAC covers the plain prefix followed by the decrypted head.
        std::vector<u8> macInput(PackPrefixSize + headSize);
        std::memcpy(macInput.data(), data, PackPrefixSize);
        u8* head = macInput.data() + PackPrefixSize;
        PackCipher cipher;
        // Decryption has to come first because the MAC is over its result. A wrong key normally
        // shows up as a mismatch below, before any field is parsed.
        if (!cipher.SetKey(key.data(), key.size()) || !cipher.Reset(data + PackPrefixSize + MacSize) ||
            !cipher.DecryptBlocks(data + PackHeadOffset, head, headSize / BlockSize)) {
            return false;
        }
        std::array<u8, MacSize> mac{};
        if (!pack_layout_detail::LayoutHmacMd5(key.data(), key.size(), macInput.data(), macInput.size(), mac) ||
            CRYPTO_memcmp(mac.data(), data + PackPrefixSize, MacSize) != 0) {
            return false;
        }

        PackHead result;
        ByteCursor cursor(head, headSize);
        u32 folderCount = 0;
        if (!cursor.ReadNat32(result.dataStart) || !cursor.ReadNat32(folderCount)) {
            return false;
        }
        // File data may not overlap the head. A start equal to size is accepted, which leaves room
        // only for entries that store no bytes.
        if (result.dataStart < PackHeadOffset + headSize || result.dataStart > size) {
            return false;
        }
        constexpr std::size_t minimumFolder = 4 + 4 + 1;
        // Parent index, length word and one name byte make 9 bytes, so 90 remaining bytes allow at
        // most 10 folders. This bounds both reserves.
        if (folderCount > cursor.Remaining() / minimumFolder) {
            return false;
        }
        result.folders.reserve(folderCount);
        std::vector<std::size_t> folderPathLength;  // with the trailing separator
        folderPathLength.reserve(folderCount);
        for (u32 i = 0; i < folderCount; ++i) {
            FolderRecord folder;
            if (!cursor.ReadNat32(folder.parentIndex) || !pack_layout_detail::ReadLayoutName(cursor, folder.name)) {
                return false;
            }
            // Path lengths build on the parent's: "Media" at the root counts 6 with its separator,
            // "Solid" below it 12, and a file "Rock.gbx" in there comes to 20. The first folder
            // can only be a root, as no earlier index exists.
            std::size_t length = folder.name.size() + 1;
            if (folder.parentIndex != InvalidEngineIndex) {
                // Parents come first, so the chain always ends at the root.
                if (folder.parentIndex >= i) {
                    return false;
                }
                length += folderPathLength[folder.parentIndex];
            }
            if (length > MaxFullNameLength) {
                return false;
            }
            folderPathLength.push_back(length);
            result.folders.push_back(std::move(folder));
        }

        u32 fileCount = 0;
        if (!cursor.ReadNat32(fileCount)) {
            return false;
        }
        constexpr std::size_t minimumFile = 4 + 4 + 1 + 5 * 4 + 8;
        // The smallest file record is 37 bytes: folder index, name length, one name byte, five
        // 32-bit fields and the 64-bit flags.
        if (fileCount > cursor.Remaining() / minimumFile) {
            return false;
        }
        result.files.reserve(fileCount);
        for (u32 i = 0; i < fileCount; ++i) {
            PackFileEntry entry;
            if (!cursor.ReadNat32(entry.folderIndex) || !pack_layout_detail::ReadLayoutName(cursor, entry.name) ||
                !cursor.ReadNat32(entry.unused) || !cursor.ReadNat32(entry.size) ||
                !cursor.ReadNat32(entry.compressedSize) || !cursor.ReadNat32(entry.classId) ||
                !cursor.ReadNat32(entry.offset) || !cursor.ReadNat64(entry.flags)) {
                return false;
            }
            std::size_t length = entry.name.size();
            if (entry.folderIndex != InvalidEngineIndex) {
                if (entry.folderIndex >= folderCount) {
                    return false;
                }
                length += folderPathLength[entry.folderIndex];
            }
            if (length > MaxFullNameLength) {
                return false;
            }
            u64 stored = 0;
            if (!EntryStoredByteCount(entry, stored)) {
                return false;
            }
            // Added in 64 bits, since two 32-bit values can exceed 32. Testing begin against size
            // first keeps size - begin from wrapping: with size 1000 and begin 900, a stored count
            // of 100 fits and 104 does not.
            const u64 begin = static_cast<u64>(result.dataStart) + entry.offset;
            if (begin > size || size - begin < stored) {
                return false;
            }
            // Refuses a declared size that the compressed bytes could never produce, so it is
            // caught before any extraction.
            if (entry.IsCompressed() && entry.size > MaxInflatedSize(entry.compressedSize)) {
                return false;
            }
            result.files.push_back(std::move(entry));
        }
        if (!pack_layout_detail::OnlyPaddingLeft(cursor)) {
            return false;
        }
        out = std::move(result);
        return true;
    } catch (const std::bad_alloc&) {
        out = PackHead{};
        return false;
    }
}

}  // namespace PackLayout

}  // namespace DodoFormat
