/*
 * Looks up archive nodes and their body bytes, and undoes the records of a failed parse. A
 * snapshot is captured before parsing and rolled back to on failure, with a model list passed both
 * times or neither time. It covers the object pools and the model list but not the nodes, so
 * appended nodes stay after a rollback.
 */
#include "format/static_solid/archive/StaticSolidArchive.h"

#include "format/pack/CPlugFilePack.h"
#include "format/static_solid/archive/StaticSolidModelList.h"


namespace DodoFormat {

void StaticSolidArchive::Reset()
{
    *this = StaticSolidArchive{};
}

bool StaticSolidArchive::SetPack(const CPlugFilePack* pack)
{
    pack_ = pack;
    return true;
}

const u8* StaticSolidArchive::PackKey() const
{
    return pack_ != nullptr ? pack_->Key().data() : nullptr;
}

std::optional<u32> StaticSolidArchive::FindNode(std::string_view name) const
{
    if (name.empty()) {
        return std::nullopt;
    }
    const std::vector<StaticSolidArchiveNode>& nodes = nodes_.Records();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].path == name) {
            return static_cast<u32>(i);
        }
    }
    return std::nullopt;
}

// The pointer goes into the node vector, so appending a node may invalidate it.
const StaticSolidArchiveNode* StaticSolidArchive::NodeAt(u32 index) const
{
    return index < nodes_.Records().size() ? &nodes_.Records()[index] : nullptr;
}

ArchiveMemorySpan StaticSolidArchive::NodeBodySpan(u32 index, u32 offset, u32 length) const
{
    const StaticSolidArchiveNode* node = NodeAt(index);
    if (node == nullptr || !node->IsBodyKept()) {
        return ArchiveMemorySpan{};
    }
    const u32 size = node->body.Size();
    // Subtracting after the first test avoids the overflow that offset + length could cause: size
    // 100, offset 90 and length 20 leave 10, so the span is refused.
    if (size < offset || size - offset < length) {
        return ArchiveMemorySpan{};
    }
    return ArchiveMemorySpan::From(node->body.Data() + offset, length);
}

StaticSolidArchiveSnapshot StaticSolidArchive::CaptureSnapshot(const StaticSolidModelList* modelList) const
{
    StaticSolidArchiveSnapshot snapshot;
    snapshot.poolCounts = pools_.CaptureCounts();
    if (modelList != nullptr) {
        snapshot.modelCount = modelList->Count();
    }
    return snapshot;
}

bool StaticSolidArchive::RollBackToSnapshot(const StaticSolidArchiveSnapshot& snapshot,
                                            StaticSolidModelList* modelList)
{
    // Pools are checked before the list is cut, so a short pool cannot leave the list rolled back
    // alone.
    if (!pools_.CountsAtLeast(snapshot.poolCounts) || snapshot.modelCount.has_value() != (modelList != nullptr)) {
        return false;
    }
    if (modelList != nullptr && (modelList->Count() < *snapshot.modelCount || !modelList->TruncateTo(*snapshot.modelCount))) {
        return false;
    }
    return pools_.TruncateToCounts(snapshot.poolCounts);
}

}  // namespace DodoFormat
