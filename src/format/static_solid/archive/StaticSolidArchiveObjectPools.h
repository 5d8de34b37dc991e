#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/archive/ArchiveObjectPool.h"
#include "format/static_solid/archive/StaticSolidNodeKey.h"
#include "format/static_solid/archive/records/ArchiveFileReferenceRecord.h"
#include "format/static_solid/archive/records/ArchiveNodeRecords.h"
#include "format/static_solid/archive/records/ArchivePhysicalParametersRecord.h"
#include "format/static_solid/archive/records/ArchiveSurfaceRecords.h"
#include "format/static_solid/archive/records/ArchiveTreeRecords.h"
#include "format/static_solid/archive/records/ArchiveVisualRecord.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

class CMwId;

namespace DodoFormat {

// The fourteen pools, in pool order.
enum class ArchivePool : u32 {
    NodeInstances = 0,
    ChildLinks = 1,
    TreeStates = 2,
    SolidTreeLinks = 3,
    TreeSurfaceLinks = 4,
    TreeReferences = 5,
    Surfaces = 6,
    SurfaceMaterials = 7,
    Materials = 8,
    SurfaceGeometries = 9,
    Visuals = 10,
    FileReferences = 11,
    NodeNames = 12,
    PhysicalParameters = 13,
};

inline constexpr u32 ArchivePoolCount = 14;

using ArchivePoolCounts = std::array<u32, ArchivePoolCount>;

// The flat records that the class readers write while nodes are parsed,
// read later by the mesh and scene builders.
class StaticSolidArchiveObjectPools {
public:
    using Pools = std::tuple<ArchiveObjectPool<ArchiveNodeInstanceRecord>, ArchiveObjectPool<ArchiveChildLinkRecord>,
        ArchiveObjectPool<ArchiveTreeStateRecord>, ArchiveObjectPool<ArchiveSolidTreeLinkRecord>,
        ArchiveObjectPool<ArchiveTreeSurfaceLinkRecord>, ArchiveObjectPool<ArchiveTreeReferencesRecord>,
        ArchiveObjectPool<ArchiveSurfaceRecord>, ArchiveObjectPool<ArchiveSurfaceMaterialRecord>,
        ArchiveObjectPool<ArchiveMaterialRecord>, ArchiveObjectPool<ArchiveSurfaceGeometryRecord>,
        ArchiveObjectPool<ArchiveVisualRecord>, ArchiveObjectPool<ArchiveFileReferenceRecord>,
        ArchiveObjectPool<ArchiveNodeNameRecord>, ArchiveObjectPool<ArchivePhysicalParametersRecord>>;
    static_assert(std::tuple_size_v<Pools> == ArchivePoolCount);

    template <ArchivePool P>
    auto& Pool()
    {
        return std::get<static_cast<std::size_t>(P)>(pools_);
    }
    template <ArchivePool P>
    const auto& Pool() const
    {
        return std::get<static_cast<std::size_t>(P)>(pools_);
    }
    template <ArchivePool P>
    using RecordOf = typename std::remove_cvref_t<decltype(std::get<static_cast<std::size_t>(P)>(
        std::declval<Pools&>()).Records())>::value_type;

    // 0 for a pool number outside 0..13.
    u32 Count(u32 pool) const;
    // False for a pool number outside 0..13 or a pool holding fewer records.
    bool TruncateTo(u32 pool, u32 count);

    ArchivePoolCounts CaptureCounts() const;
    bool CountsAtLeast(const ArchivePoolCounts& counts) const;
    // Changes nothing unless every pool holds at least its count.
    bool TruncateToCounts(const ArchivePoolCounts& counts);

    // Pool 0: the first record with the key.
    std::optional<u32> FindNodeInstance(const StaticSolidNodeKey& key) const;
    const ArchiveNodeInstanceRecord* NodeInstance(const StaticSolidNodeKey& key) const;
    bool NodeInstanceClass(const StaticSolidNodeKey& key, u32& classId) const;
    // Sets the id on the last record with the key, and keeps a non-empty
    // name in pool 12. A key without a record changes nothing.
    bool SetNodeInstanceId(const StaticSolidNodeKey& key, const CMwId& id, std::string_view name);

    // Pool 3: the tree of the last link whose solid is key.
    std::optional<StaticSolidNodeKey> FindLinkedKey(const StaticSolidNodeKey& key) const;

    // Pool 10: overwrites the last record with the record's key; nothing
    // matching is not a failure.
    bool ReplaceVisual(const ArchiveVisualRecord& record);

private:
    // Calls visit on pool number `pool`; false for a number outside 0..13.
    template <typename Tuple, typename Visit>
    static bool VisitPool(Tuple& pools, u32 pool, Visit&& visit)
    {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return ((pool == I && visit(std::get<I>(pools))) || ...);
        }(std::make_index_sequence<ArchivePoolCount>{});
    }

    Pools pools_;
};

// Where one reader's records go: the pools (absent when a file is decoded
// without an archive) and the archive node being read. Adds succeed without
// storing anything when there is nowhere to store or the record's key names
// no node.
struct ArchivePoolWriter {
    StaticSolidArchiveObjectPools* pools = nullptr;
    u32 archiveNodeIndex = InvalidEngineIndex;

    bool IsActive() const { return pools != nullptr && archiveNodeIndex != InvalidEngineIndex; }
    StaticSolidNodeKey Key(u32 nodeRefIndex) const { return {archiveNodeIndex, nodeRefIndex}; }

    template <ArchivePool P>
    bool Add(StaticSolidArchiveObjectPools::RecordOf<P> record) const
    {
        if (!IsActive() || !IsArchiveNodeIndex(record.key.nodeRefIndex)) {
            return true;
        }
        return pools->Pool<P>().Add(std::move(record));
    }
};

}  // namespace DodoFormat
