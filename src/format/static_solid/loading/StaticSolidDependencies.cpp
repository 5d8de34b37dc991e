/*
 * Finds which other pack files a node's body refers to and queues them for loading.
 * CollectNodeDependencies opens the decoded body, reads just its header and walks the exported
 * reference slots; ResolveExternalRefPath turns each external one into an asset path and, when the
 * pack has it, a pack file name. The archive is only consulted here, to reach the pack and to skip
 * files it already holds; names is what grows.
 */
#include "format/static_solid/loading/StaticSolidDependencies.h"

#include "format/archive/PackNameList.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/RoutePackAssetPath.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/body/PackEntryBodyRange.h"
#include "format/static_solid/loading/StaticSolidPendingNames.h"
#include "format/static_solid/stream/StaticSolidArchiveStream.h"

#include <array>
#include <new>
#include <vector>

namespace DodoFormat {

namespace static_solid_dependencies_detail {

// A GBX head and empty reference table take more than this.
constexpr u32 kMinimalHeadSize = 16;

}  // namespace static_solid_dependencies_detail

bool ResolveExternalRefPath(const PackNameList& folders, const CPlugFilePack* pack, const ArchiveNodeRefExport& slot,
                            ResolvedExternalPath& out)
{
    // Cleared first, so a slot that is refused here leaves no result from an earlier call.
    out = ResolvedExternalPath{};
    std::string_view folder;
    if (!slot.present || !slot.external || slot.name.empty() || !folders.TryGet(slot.folderIndex, folder)) {
        return false;
    }
    std::array<char, PackEntryBodyRange::MaxNameLength + 1> routed{};
    try {
        const std::string folderPath(folder);
        const char* root = pack != nullptr ? pack->Name().c_str() : DefaultStaticSolidAssetRoot;
        if (!RoutePackAssetPath(folderPath.c_str(), slot.name.c_str(), root, routed.data(), routed.size())) {
            return false;
        }
        out.assetPath = routed.data();
        out.referenceName = slot.name;
        if (pack == nullptr) {
            return true;
        }
        std::array<char, PackEntryBodyRange::MaxNameLength + 1> found{};
        // A file the pack does not resolve is no error: packFileName stays empty and the call
        // still succeeds. A lookup that succeeds with an empty name does fail.
        if (pack->ResolveFileName(out.assetPath.c_str(), found.data(), found.size())) {
            if (found[0] == '\0') {
                return false;
            }
            out.packFileName = found.data();
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

DependencyCollection CollectNodeDependencies(const PackEntryBodyRange& node, const u8* body, u32 size,
                                             const StaticSolidArchive& archive, StaticSolidPendingNames* names)
{
    if (names == nullptr || archive.Pack() == nullptr) {
        return DependencyCollection::Failed;
    }
    // Exactly 16 bytes is still too short; 17 is the least that goes on to the stream.
    if (body == nullptr || size <= static_solid_dependencies_detail::kMinimalHeadSize) {
        return DependencyCollection::UnreadableHead;
    }
    StaticSolidArchiveStream stream;
    StaticSolidArchiveHeader header;
    if (!stream.Open(&node, body, size, nullptr, nullptr, InvalidEngineIndex)) {
        return DependencyCollection::Failed;
    }
    if (!stream.ReadHeader(size, header)) {
        return DependencyCollection::UnreadableHead;
    }
    std::vector<ArchiveNodeRefExport> slots;
    if (!stream.NodeRefs().Export(slots)) {
        return DependencyCollection::Failed;
    }
    for (const ArchiveNodeRefExport& exported : slots) {
        // Slots without an external name are passed over here because ResolveExternalRefPath
        // answers them with false, which below fails the whole collection.
        if (!exported.external || exported.name.empty()) {
            continue;
        }
        ResolvedExternalPath resolved;
        if (!ResolveExternalRefPath(stream.Folders(), archive.Pack(), exported, resolved)) {
            return DependencyCollection::Failed;
        }
        // An empty packFileName marks an asset the pack did not resolve, which is left unqueued.
        // Names added for earlier slots stay queued if a later one fails.
        if (!resolved.packFileName.empty() && !archive.ContainsNode(resolved.packFileName)
            && !names->AddOptional(resolved.packFileName)) {
            return DependencyCollection::Failed;
        }
    }
    return DependencyCollection::Collected;
}

bool CollectDependencies(const PackEntryBodyRange& node, const u8* body, u32 size, const StaticSolidArchive& archive,
                         StaticSolidPendingNames* names)
{
    return CollectNodeDependencies(node, body, size, archive, names) == DependencyCollection::Collected;
}

}  // namespace DodoFormat
