#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/archive/ArchiveObjectPool.h"
#include "format/static_solid/archive/StaticSolidArchiveNode.h"
#include "format/static_solid/archive/StaticSolidArchiveObjectPools.h"
#include "format/static_solid/archive/StaticSolidArchiveSnapshot.h"
#include "format/static_solid/body/ArchiveMemorySpan.h"

#include <optional>
#include <string_view>
#include <utility>

class CPlugFilePack;
class MaterialAssetRepository;

namespace DodoFormat {

class InstalledPackAssetRepository;
class StaticSolidAssetKeyTable;
class StaticSolidModelList;

// The static-solid files read out of one opened pack: one node per file, in
// reading order, and the object pools their readers filled. The archive
// owns its nodes and pools, and points to the pack, the repository that
// started the load, that repository's key table and the material
// repository without owning them.
class StaticSolidArchive {
public:
    // Back to a new archive: no nodes, empty pools, no pack, repository or key table.
    void Reset();

    bool SetPack(const CPlugFilePack* pack);
    const CPlugFilePack* Pack() const { return pack_; }
    // The 16-byte key the pack was opened with; null without a pack.
    const u8* PackKey() const;

    void SetRepository(InstalledPackAssetRepository* repository) { repository_ = repository; }
    InstalledPackAssetRepository* Repository() const { return repository_; }
    void SetKeyTable(StaticSolidAssetKeyTable* keyTable) { keyTable_ = keyTable; }
    StaticSolidAssetKeyTable* KeyTable() const { return keyTable_; }
    // Where surfaces look up the materials of other files; may be null.
    void SetMaterialRepository(const MaterialAssetRepository* repository) { materialRepository_ = repository; }
    const MaterialAssetRepository* MaterialRepository() const { return materialRepository_; }

    StaticSolidArchiveObjectPools& Pools() { return pools_; }
    const StaticSolidArchiveObjectPools& Pools() const { return pools_; }

    u32 NodeCount() const { return nodes_.Count(); }
    bool HasNodes() const { return NodeCount() != 0; }
    // The first node whose path is name, byte for byte; none for an empty name.
    std::optional<u32> FindNode(std::string_view name) const;
    bool ContainsNode(std::string_view name) const { return FindNode(name).has_value(); }
    const StaticSolidArchiveNode* NodeAt(u32 index) const;
    // Body bytes [offset, offset + length) of a node whose body is kept;
    // otherwise the invalid span.
    ArchiveMemorySpan NodeBodySpan(u32 index, u32 offset, u32 length) const;
    bool TryAppend(const StaticSolidArchiveNode& node) { return nodes_.Add(node); }
    bool TryAppend(StaticSolidArchiveNode&& node) { return nodes_.Add(std::move(node)); }

    StaticSolidArchiveSnapshot CaptureSnapshot(const StaticSolidModelList* modelList) const;
    // Checks everything before truncating anything: false (and nothing
    // changed) when a pool or the list holds fewer records than the
    // snapshot, or when the list is given for a snapshot taken without one,
    // or the other way round.
    bool RollBackToSnapshot(const StaticSolidArchiveSnapshot& snapshot, StaticSolidModelList* modelList);

private:
    ArchiveObjectPool<StaticSolidArchiveNode> nodes_;
    const CPlugFilePack* pack_ = nullptr;
    StaticSolidArchiveObjectPools pools_;
    InstalledPackAssetRepository* repository_ = nullptr;
    StaticSolidAssetKeyTable* keyTable_ = nullptr;
    const MaterialAssetRepository* materialRepository_ = nullptr;
};

}  // namespace DodoFormat
