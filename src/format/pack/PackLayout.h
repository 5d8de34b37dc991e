#pragma once

#include "engine/core/Types.h"
#include "format/pack/PackFileEntry.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {

// The byte layout of the key catalog ("packlist.dat") and of a pack's head
// and file table. Only this pair knows where fields lie; docs/formats/packs.md
// describes the same layout for people.
namespace PackLayout {

inline constexpr std::size_t KeySize = 16;
inline constexpr std::size_t MacSize = 16;
inline constexpr std::size_t IvSize = 8;
inline constexpr std::size_t BlockSize = 8;

// Names of packs, folders and files.
inline constexpr std::size_t MaxNameLength = 255;
// Full names (folder chain and file name) longer than this make a pack invalid.
inline constexpr std::size_t MaxFullNameLength = 1023;

// The catalog's authentication key when the caller gives none.
inline constexpr std::string_view DefaultCatalogAuthenticationKey = "installed-pack-catalog";

inline constexpr std::array<u8, 4> CatalogMagic = {'P', 'L', 'S', 'T'};
inline constexpr u32 CatalogVersion = 1;
inline constexpr std::size_t CatalogHeadSize = 24;  // magic, version, count, body size, IV
// An installed game has a few dozen packs; a catalog naming more is refused,
// and so is a file larger than the most records it could then hold.
inline constexpr u32 MaxCatalogPackCount = 4096;
inline constexpr std::size_t MaxCatalogRecordSize = 4 + MaxNameLength + KeySize + 4;
inline constexpr u64 MaxCatalogFileSize =
    CatalogHeadSize + MaxCatalogPackCount * MaxCatalogRecordSize + BlockSize + MacSize;

inline constexpr std::array<u8, 4> PackMagic = {'P', 'A', 'C', 'K'};
inline constexpr u32 PackVersion = 1;
inline constexpr std::size_t PackPrefixSize = 12;     // magic, version, head size
inline constexpr std::size_t PackHeadOffset = 36;     // prefix, MAC, IV
// Entries are addressed by 32-bit offsets from a 32-bit data start, and the
// archive readers keep absolute offsets in 32 bits: nothing past this is
// ever read.
inline constexpr u64 MaxPackFileSize = 0xFFFFFFFFu;

inline constexpr u64 FlagCompressedMask = 0x3C;
inline constexpr u64 FlagCompressed = 0x04;
inline constexpr u64 FlagStoredClear = u64{1} << 49;
inline constexpr u64 FlagArchiveNode = u64{1} << 50;

struct CatalogRecord {
    std::string name;
    std::array<u8, KeySize> key{};
};

// Authenticates and decodes a whole catalog file. The records are appended
// to out only on success; out is cleared first.
bool DecodeCatalog(const u8* data, std::size_t size, std::string_view authenticationKey,
                   std::vector<CatalogRecord>& out);

struct FolderRecord {
    u32 parentIndex = InvalidEngineIndex;  // always below the folder's own index
    std::string name;
};

struct PackHead {
    u32 dataStart = 0;
    std::vector<FolderRecord> folders;
    std::vector<PackFileEntry> files;
};

// Checks the plain prefix, decrypts and authenticates the head with the
// pack's key and decodes the tables; every entry's stored bytes must lie in
// the file and every name must be well formed.
bool DecodePackHead(const u8* data, std::size_t size, const std::array<u8, KeySize>& key, PackHead& out);

// The bytes an entry occupies from its offset: an IV and whole cipher blocks
// when encrypted, else the payload. False when the payload is too large to
// be stored encrypted.
bool EntryStoredByteCount(const PackFileEntry& entry, u64& count);

// Largest size that a zlib stream of the given length can inflate to.
u64 MaxInflatedSize(u64 compressedSize);

}  // namespace PackLayout

}  // namespace DodoFormat
