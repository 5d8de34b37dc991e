/*
 * Counts, truncates and searches the fourteen record pools. Numbered access goes through
 * VisitPool, which picks the matching tuple element, and the capture and truncate methods use it
 * to return every pool to earlier counts. Keyed lookups scan linearly: node instances are looked
 * up from the front, while id and visual updates go from the back and so hit the newest record
 * with the key.
 */
#include "format/static_solid/archive/StaticSolidArchiveObjectPools.h"

#include "engine/core/nod/CMwId.h"

#include <new>

namespace DodoFormat {

u32 StaticSolidArchiveObjectPools::Count(u32 pool) const
{
    u32 count = 0;
    // The lambda returns true to end VisitPool's search; with a bad number it never runs and count
    // stays 0.
    VisitPool(pools_, pool, [&count](const auto& p) {
        count = p.Count();
        return true;
    });
    return count;
}

bool StaticSolidArchiveObjectPools::TruncateTo(u32 pool, u32 count)
{
    return VisitPool(pools_, pool, [count](auto& p) { return p.TruncateTo(count); });
}

ArchivePoolCounts StaticSolidArchiveObjectPools::CaptureCounts() const
{
    ArchivePoolCounts counts{};
    for (u32 pool = 0; pool < ArchivePoolCount; ++pool) {
        counts[pool] = Count(pool);
    }
    return counts;
}

bool StaticSolidArchiveObjectPools::CountsAtLeast(const ArchivePoolCounts& counts) const
{
    for (u32 pool = 0; pool < ArchivePoolCount; ++pool) {
        if (Count(pool) < counts[pool]) {
            return false;
        }
    }
    return true;
}

bool StaticSolidArchiveObjectPools::TruncateToCounts(const ArchivePoolCounts& counts)
{
    // Checking all pools first prevents a partial cut: if pool 5 were short, pools 0 to 4 would
    // already have lost records.
    if (!CountsAtLeast(counts)) {
        return false;
    }
    for (u32 pool = 0; pool < ArchivePoolCount; ++pool) {
        if (!TruncateTo(pool, counts[pool])) {
            return false;
        }
    }
    return true;
}

std::optional<u32> StaticSolidArchiveObjectPools::FindNodeInstance(const StaticSolidNodeKey& key) const
{
    const auto& records = Pool<ArchivePool::NodeInstances>().Records();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].key == key) {
            return static_cast<u32>(i);
        }
    }
    return std::nullopt;
}

const ArchiveNodeInstanceRecord* StaticSolidArchiveObjectPools::NodeInstance(const StaticSolidNodeKey& key) const
{
    const std::optional<u32> index = FindNodeInstance(key);
    // Points into the pool's vector, so adding or truncating node instances may invalidate it.
    return index ? &Pool<ArchivePool::NodeInstances>().Records()[*index] : nullptr;
}

bool StaticSolidArchiveObjectPools::NodeInstanceClass(const StaticSolidNodeKey& key, u32& classId) const
{
    const ArchiveNodeInstanceRecord* record = NodeInstance(key);
    if (record == nullptr) {
        return false;
    }
    classId = record->classId;
    return true;
}

bool StaticSolidArchiveObjectPools::SetNodeInstanceId(const StaticSolidNodeKey& key, const CMwId& id,
                                                      std::string_view name)
{
    auto& records = Pool<ArchivePool::NodeInstances>().MutableRecords();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->key != key) {
            continue;
        }
        try {
            it->id = id;
        } catch (const std::bad_alloc&) {
            return false;
        }
        it->hasId = 1;
        // The id is already stored here, and a failure to keep the name below does not undo it.
        if (name.empty()) {
            return true;
        }
        ArchiveNodeNameRecord nameRecord;
        nameRecord.key = key;
        try {
            // Cuts a long name to its first MaxNameLength bytes instead of refusing it.
            nameRecord.name.assign(name.substr(0, ArchiveNodeNameRecord::MaxNameLength));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return Pool<ArchivePool::NodeNames>().Add(std::move(nameRecord));
    }
    return true;
}

std::optional<StaticSolidNodeKey> StaticSolidArchiveObjectPools::FindLinkedKey(const StaticSolidNodeKey& key) const
{
    if (!key.IsValid()) {
        return std::nullopt;
    }
    // Later matches overwrite earlier ones, so the loop runs to the end: links from one key to
    // trees 4 and then 9 give 9.
    std::optional<StaticSolidNodeKey> linked;
    for (const ArchiveSolidTreeLinkRecord& link : Pool<ArchivePool::SolidTreeLinks>().Records()) {
        if (link.key == key) {
            linked = link.tree;
        }
    }
    return linked;
}

bool StaticSolidArchiveObjectPools::ReplaceVisual(const ArchiveVisualRecord& record)
{
    auto& records = Pool<ArchivePool::Visuals>().MutableRecords();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->key == record.key) {
            try {
                *it = record;
            } catch (const std::bad_alloc&) {
                return false;
            }
            return true;
        }
    }
    // Without a match the record is dropped, not appended.
    return true;
}

}  // namespace DodoFormat
