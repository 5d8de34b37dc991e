/*
 * Finds the files that make up a vehicle inside an open pack, one for each expected class id. The
 * walk starts at the first file of the root class and follows the external references of each
 * archive it can read, filling a fixed slot per class. A graph is returned only when all slots are
 * filled; otherwise the caller gets nullopt.
 */
#include "format/assets/vehicle/InstalledVehicleAssetGraph.h"

#include "format/archive/GbxReferenceTable.h"
#include "format/pack/CPlugFilePack.h"

#include <array>
#include <limits>
#include <new>
#include <vector>

namespace DodoFormat {

namespace vehicle_asset_graph_detail {

constexpr std::size_t MaxPathLength = 512;
// Bounds the walk over archives that reference each other.
constexpr std::size_t MaxVisitedArchives = 64;

// Returns NodeCount when the class is not an expected one, so callers must compare the slot with
// NodeCount before indexing.
std::size_t SlotOfClass(u32 classId)
{
    for (std::size_t i = 0; i < InstalledVehicleAssetGraph::NodeCount; ++i) {
        if (InstalledVehicleAssetGraph::ExpectedClassIds[i] == classId) {
            return i;
        }
    }
    return InstalledVehicleAssetGraph::NodeCount;
}

}  // namespace vehicle_asset_graph_detail

// Slot order is part of the rule: node i must be resolved and carry the class id at position i.
bool InstalledVehicleAssetGraph::IsValid() const
{
    for (std::size_t i = 0; i < NodeCount; ++i) {
        if (!nodes_[i].IsResolved() || nodes_[i].classId != ExpectedClassIds[i]) {
            return false;
        }
    }
    return true;
}

// The pointer refers to storage inside this graph and is valid only as long as the graph is. Null
// means an unexpected class, not an unresolved node.
const InstalledVehicleAssetNode* InstalledVehicleAssetGraph::FindNode(u32 classId) const
{
    const std::size_t slot = vehicle_asset_graph_detail::SlotOfClass(classId);
    return slot < NodeCount ? &nodes_[slot] : nullptr;
}

std::optional<InstalledVehicleAssetGraph> InstalledVehicleAssetGraph::ResolveFromPack(const CPlugFilePack& pack)
{
    using vehicle_asset_graph_detail::MaxPathLength;
    using vehicle_asset_graph_detail::SlotOfClass;
    if (!pack.IsOpen()) {
        return std::nullopt;
    }
    try {
        InstalledVehicleAssetGraph graph;
        // Pack order decides the root when several files share its class, because the search stops
        // at the first.
        const PackFileEntry* root = nullptr;
        for (const PackFileEntry& entry : pack.Files()) {
            if (entry.classId == ExpectedClassIds[0]) {
                root = &entry;
                break;
            }
        }
        std::array<char, MaxPathLength> buffer{};
        if (root == nullptr || !pack.GetFileFullName(*root, buffer.data(), buffer.size())) {
            return std::nullopt;
        }
        graph.nodes_[0] = InstalledVehicleAssetNode{root->name, std::string(buffer.data()), root->classId};

        // Breadth-first over the archives, so a node referenced near the
        // vehicle wins over a deeper one of the same class.
        std::vector<std::string> queue{graph.nodes_[0].path};
        // The queue grows inside the loop, so its size is read again on each pass.
        for (std::size_t next = 0; next < queue.size() && next < vehicle_asset_graph_detail::MaxVisitedArchives;
             ++next) {
            // This must be a copy: push_back below can reallocate the queue and would leave a
            // reference dangling.
            const std::string referencing = queue[next];
            std::vector<u8> bytes;
            if (!pack.ReadFileWithReferences(referencing, bytes) || bytes.empty() ||
                bytes.size() > std::numeric_limits<u32>::max()) {
                // An unreadable file does not end the search. If it was needed to reach another
                // node, the final validity check fails instead.
                continue;
            }
            u32 classId = 0;
            GbxReferenceTable table;
            if (!ParseGbxReferenceTable(bytes.data(), static_cast<u32>(bytes.size()), classId, table)) {
                continue;
            }
            for (const GbxExternalReference& reference : table.externals) {
                std::string plainPath;
                if (reference.UsesResourceIndex() ||
                    !ResolveGbxReferencePath(table, referencing, reference, plainPath) ||
                    !pack.ResolveFileName(plainPath.c_str(), buffer.data(), buffer.size())) {
                    continue;
                }
                const PackFileEntry* entry = pack.FindFile(buffer.data());
                if (entry == nullptr) {
                    continue;
                }
                const std::size_t slot = SlotOfClass(entry->classId);
                // A filled slot is kept, so the first match in walk order wins and archives that
                // refer back to each other are not queued again.
                if (slot >= NodeCount || graph.nodes_[slot].IsResolved()) {
                    continue;
                }
                // The name comes from the reference, whereas the root took its name from the pack
                // entry; the path is the resolved pack name in both cases.
                graph.nodes_[slot] = InstalledVehicleAssetNode{reference.name, std::string(buffer.data()),
                                                               entry->classId};
                // Files that are not archives (images) are skipped when read.
                queue.push_back(graph.nodes_[slot].path);
            }
        }
        if (!graph.IsValid()) {
            return std::nullopt;
        }
        return graph;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace DodoFormat
