/*
 * Finds the files that make up a vehicle by following references from archive to archive, starting
 * at a file of the vehicle class. Each file found takes the slot of its class, with slots numbered
 * as in ExpectedClassIds, and the first file to reach a slot keeps it. A graph is handed out only
 * when all slots are filled, so callers can look nodes up by class without meeting a gap.
 */
#include "format/assets/vehicle_assets/InstalledVehicleAssetGraph.h"

#include "format/assets/AssetFileLimits.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/PackReferencedFiles.h"

#include <new>
#include <string>
#include <vector>

namespace DodoFormat {

namespace vehicle_asset_graph_detail {

// Bounds the walk over archives that reference each other.
constexpr std::size_t MaxVisitedArchives = 64;

// Returns NodeCount for a class that has no slot, so callers must compare the result before they
// index with it.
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

bool InstalledVehicleAssetGraph::IsValid() const
{
    for (std::size_t i = 0; i < NodeCount; ++i) {
        // The class is compared again because the non-const Node lets callers change a slot after
        // it was resolved.
        if (!nodes_[i].IsResolved() || nodes_[i].classId != ExpectedClassIds[i]) {
            return false;
        }
    }
    return true;
}

const InstalledVehicleAssetNode* InstalledVehicleAssetGraph::FindNode(u32 classId) const
{
    const std::size_t slot = vehicle_asset_graph_detail::SlotOfClass(classId);
    return slot < NodeCount ? &nodes_[slot] : nullptr;
}

std::optional<InstalledVehicleAssetGraph> InstalledVehicleAssetGraph::ResolveFromPack(const CPlugFilePack& pack)
{
    using vehicle_asset_graph_detail::SlotOfClass;
    if (!pack.IsOpen()) {
        return std::nullopt;
    }
    try {
        InstalledVehicleAssetGraph graph;
        std::string rootPath;
        const PackFileEntry* root = FindFirstPackFileOfClass(pack, ExpectedClassIds[0], rootPath);
        if (root == nullptr) {
            return std::nullopt;
        }
        graph.nodes_[0] = InstalledVehicleAssetNode{root->name, rootPath, root->classId};

        // Breadth-first over the archives, so a node referenced near the
        // vehicle wins over a deeper one of the same class.
        std::vector<std::string> queue{graph.nodes_[0].path};
        // Walks by index because the loop body appends to the queue, which can move its elements.
        for (std::size_t next = 0; next < queue.size() && next < vehicle_asset_graph_detail::MaxVisitedArchives;
             ++next) {
            // Files that are not archives (images) have no references.
            const std::optional<std::vector<PackReferencedFile>> referenced =
                ListPackReferencedFiles(pack, queue[next], MaxAssetFileBytes);
            if (!referenced) {
                continue;
            }
            for (const PackReferencedFile& file : *referenced) {
                const std::size_t slot = SlotOfClass(file.classId);
                // Only a file that fills a free slot is queued. Archives that refer back to each
                // other therefore do not get queued twice, and references leading through a class
                // without a slot are not followed.
                if (slot >= NodeCount || graph.nodes_[slot].IsResolved()) {
                    continue;
                }
                graph.nodes_[slot] = InstalledVehicleAssetNode{file.referenceName, file.path, file.classId};
                queue.push_back(file.path);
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
