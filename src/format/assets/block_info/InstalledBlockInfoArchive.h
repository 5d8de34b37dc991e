#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"
#include "engine/resources/catalog/BlockInfoAssetRegistry.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class BlockInfoCatalog;
class CGameCtnBlockInfo;
class CPlugFilePack;
class CSceneMobil;

namespace DodoFormat {

class BlockInfoSolidSources;

// Identifier, collection and author of a block-info, clip or pylon file.
struct BlockInfoCollectorIdentity {
    std::string identifier;
    std::string collection;
    std::string author;
};

// The block infos of one installed pack: a stable handle per descriptor
// file, loaded on first request into one of two cached variants.
class InstalledBlockInfoArchive : public BlockInfoAssetRegistry {
public:
    // Variant 0 reads the main chunk (plus spawns and helpers), variant 1 every chunk.
    static constexpr u32 VariantCount = 2;

    InstalledBlockInfoArchive(const CPlugFilePack* pack, BlockInfoSolidSources* solidSources);
    ~InstalledBlockInfoArchive();
    InstalledBlockInfoArchive(const InstalledBlockInfoArchive&) = delete;
    InstalledBlockInfoArchive& operator=(const InstalledBlockInfoArchive&) = delete;

    BlockInfoAssetHandle FindOrAddDescriptorPath(const std::string& path);
    // The archive keeps ownership; none on failure, with the reason kept.
    CGameCtnBlockInfo* LoadBlockInfo(BlockInfoAssetHandle handle, u32 variant);
    CSceneMobil* Mobil(BlockInfoAssetHandle handle, bool ground, u32 variant);
    std::optional<std::string> FirstGroundSurface(BlockInfoAssetHandle handle);
    // "none", "unknown-asset", "descriptor-bytes", "descriptor-parse", "descriptor-mobil-budget"
    // (the file leads to more external mobil reads than one read may make) or "descriptor-assets".
    const char* LastFailureReason() const { return lastFailureReason_; }

    u32 EntryCount() const { return static_cast<u32>(entries_.size()); }
    const std::string& DescriptorPath(BlockInfoAssetHandle handle) const;

private:
    struct Entry {
        std::string descriptorPath;
        std::array<CMwNodRef<CGameCtnBlockInfo>, VariantCount> cached;
    };

    const CPlugFilePack* pack_;
    BlockInfoSolidSources* solidSources_;
    std::vector<Entry> entries_;
    const char* lastFailureReason_ = "none";
};

// One catalog entry per block-info file of the pack, in file-table order;
// a file that cannot be read or named is listed as unreadable instead.
// False when no entry was added or a handle or memory failure emptied it.
bool PopulateBlockInfoCatalog(const CPlugFilePack& pack, InstalledBlockInfoArchive& archive, BlockInfoCatalog& catalog);

bool ReadCollectorIdentity(const u8* bytes, u32 size, BlockInfoCollectorIdentity& identity);

}  // namespace DodoFormat
