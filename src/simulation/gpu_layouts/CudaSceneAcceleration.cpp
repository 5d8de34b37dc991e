#include "simulation/gpu_layouts/CudaSceneAcceleration.h"

#include <vector>

namespace vantorel::simulation {

namespace cuda_scene_acceleration_detail {

enum class Side : u8 { Below, Above, Overlapping };

class TreeBuilder {
public:
    TreeBuilder(CudaHostScene& scene, u32 maximumCells) : scene_(scene), maximumCells_(maximumCells) {}

    bool AppendBranch(const GmBoxAligned& bounds, u32& index)
    {
        if (scene_.accelerationCells.size() >= maximumCells_) {
            return false;
        }
        index = static_cast<u32>(scene_.accelerationCells.size());
        CudaSceneAccelerationCell cell;
        cell.bounds = bounds;
        cell.subtreeEntryCount = 1;
        scene_.accelerationCells.push_back(cell);
        return true;
    }

    bool AppendLeaf(u32 surfaceIndex)
    {
        if (scene_.accelerationCells.size() >= maximumCells_) {
            return false;
        }
        CudaSceneAccelerationCell cell;
        cell.bounds = scene_.surfaces[surfaceIndex].worldBounds;
        cell.subtreeEntryCount = 1;
        cell.surfaceIndex = surfaceIndex;
        scene_.accelerationCells.push_back(cell);
        return true;
    }

    GmBoxAligned Span(const std::vector<u32>& members) const
    {
        GmBoxAligned span = scene_.surfaces[members.front()].worldBounds;
        for (std::size_t i = 1; i < members.size(); ++i) {
            span.Union(scene_.surfaces[members[i]].worldBounds);
        }
        return span;
    }

    // A branch for members, followed by its subtree; count grows by the
    // subtree's cells.
    bool AppendSubtree(const std::vector<u32>& members, u32& count)
    {
        u32 branch = 0;
        u32 subtree = 0;
        if (!AppendBranch(Span(members), branch) || !Recurse(members, branch, subtree)) {
            return false;
        }
        scene_.accelerationCells[branch].subtreeEntryCount = subtree;
        count += subtree;
        return true;
    }

    bool AppendLeaves(const std::vector<u32>& members, u32& count)
    {
        for (const u32 surface : members) {
            if (!AppendLeaf(surface)) {
                return false;
            }
        }
        count += static_cast<u32>(members.size());
        return true;
    }

    // The cells below branch b for the members; count is the subtree's
    // cell count, b included.
    bool Recurse(const std::vector<u32>& members, u32 branch, u32& count)
    {
        const GmBoxAligned span = Span(members);
        scene_.accelerationCells[branch].bounds = span;
        count = 1;
        const GmVec3& half = span.halfExtents;
        if (members.size() <= 1 || half.x * half.x + half.y * half.y + half.z * half.z == 0.0f) {
            return AppendLeaves(members, count);
        }
        const GmAxis axis = span.LongestAxis();
        const float plane = span.center.Component(axis);
        std::vector<u32> rest = members;
        std::vector<Side> sides;
        sides.reserve(rest.size());
        for (const u32 surface : rest) {
            sides.push_back(Classify(scene_.surfaces[surface].worldBounds, axis, plane));
        }
        for (const Side side : {Side::Below, Side::Above}) {
            const std::vector<u32> selection = Extract(rest, sides, side);
            if (selection.size() == members.size()) {
                // Rounding put every surface on one side of the plane of
                // their own span: splitting again would never end.
                return AppendLeaves(selection, count);
            }
            if (selection.size() == 1) {
                if (!AppendLeaf(selection.front())) {
                    return false;
                }
                ++count;
            } else if (selection.size() > 1 && !AppendSubtree(selection, count)) {
                return false;
            }
        }
        if (rest.size() < members.size() && rest.size() > 1) {
            return AppendSubtree(rest, count);
        }
        return AppendLeaves(rest, count);
    }

private:
    static Side Classify(const GmBoxAligned& bounds, GmAxis axis, float plane)
    {
        const float center = bounds.center.Component(axis);
        const float half = bounds.halfExtents.Component(axis);
        if (center + half <= plane) {
            return Side::Below;
        }
        if (center - half >= plane) {
            return Side::Above;
        }
        return Side::Overlapping;
    }

    // Takes the entries of one side out of rest, each taken entry's place
    // filled by the last one, which is then tested in its turn.
    static std::vector<u32> Extract(std::vector<u32>& rest, std::vector<Side>& sides, Side side)
    {
        std::vector<u32> selection;
        std::size_t position = 0;
        while (position < rest.size()) {
            if (sides[position] != side) {
                ++position;
                continue;
            }
            selection.push_back(rest[position]);
            rest[position] = rest.back();
            sides[position] = sides.back();
            rest.pop_back();
            sides.pop_back();
        }
        return selection;
    }

    CudaHostScene& scene_;
    u32 maximumCells_;
};

}  // namespace cuda_scene_acceleration_detail

bool BuildCudaSceneAcceleration(CudaHostScene& scene, u32 maximumCells)
{
    using namespace cuda_scene_acceleration_detail;
    TreeBuilder builder(scene, maximumCells);
    for (u32 group = 1; group <= CudaSceneCollisionGroupCount; ++group) {
        std::vector<u32> members;
        for (u32 i = 0; i < scene.surfaces.size(); ++i) {
            const CudaSceneSurface& surface = scene.surfaces[i];
            const CudaSceneItemProperties& properties = scene.actors[surface.actorIndex].itemProperties;
            if (properties.collisionStatic != 0 && properties.collisionGroup == group &&
                surface.allowsStaticCollisionRecordAppend != 0) {
                members.push_back(i);
            }
        }
        CudaSceneAccelerationRange& range = scene.accelerationGroups[group - 1];
        range.firstCell = static_cast<u32>(scene.accelerationCells.size());
        u32 root = 0;
        if (!builder.AppendBranch({}, root)) {
            return false;
        }
        if (!members.empty()) {
            u32 count = 0;
            if (!builder.Recurse(members, root, count)) {
                return false;
            }
            scene.accelerationCells[root].subtreeEntryCount = count;
        }
        range.cellCount = static_cast<u32>(scene.accelerationCells.size()) - range.firstCell;
    }
    return true;
}

}  // namespace vantorel::simulation
