#pragma once

#include "engine/physics/collision/CHmsCollisionGroup.h"
#include "engine/physics/collision/SColOctreeCell.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/RigidBodyScene.h"
#include "support/physics/ShapeFixtures.h"

#include <vector>

namespace optimized_cpu_test {

using StaticRecord = CHmsCollisionManager::SColOctreeCell;

// A mesh type of its own: the cache and the fingerprint treat only exact
// meshes as meshes.
class DerivedMesh final : public GmSurfMesh {
public:
    explicit DerivedMesh(const GmSurfMesh& mesh) : GmSurfMesh(mesh) {}
};

// The collision zone of a map's static scene, built the way the map builds
// it: static bodies registered, the static trees rebuilt after each.
struct StaticScene {
    physicstest::RigidBodyScene scene;

    const CHmsCollisionManager::SZone& Zone() const { return scene.collisionZone; }
    void Add(CPlugSolid* solid, const GmIso4& location) { scene.AddStaticBody(solid, location); }
    // The group the static bodies land in.
    const CHmsCollisionManager::SGroup& StaticGroup() const
    {
        return *scene.collisionZone.GroupAtOrNull(CHmsItem::ECollisionGroup_Static - 1);
    }
    const std::vector<StaticRecord>& Records() const { return StaticGroup().StaticTrees().Entries(); }
    // Indices of the records that carry a surface, ascending.
    std::vector<u32> SurfaceRecordIndices() const
    {
        std::vector<u32> indices;
        for (u32 i = 0; i < Records().size(); ++i) {
            if (Records()[i].ContainsSurface()) {
                indices.push_back(i);
            }
        }
        return indices;
    }
    // The tests change the live scene behind the cache's back; the records
    // themselves are not const objects.
    StaticRecord::StaticSurface& MutableSurface(u32 recordIndex) const
    {
        return const_cast<StaticRecord::StaticSurface&>(Records()[recordIndex].SurfaceData());
    }
};

inline CMwNodRef<CPlugSolid> UnitBoxSolid()
{
    return physicstest::SurfaceSolid(physicstest::Owned(physics_support::Box({}, {1.0f, 1.0f, 1.0f})));
}

inline CMwNodRef<CPlugSolid> GridMeshSolid()
{
    return physicstest::SurfaceSolid(physicstest::Owned(physics_support::FlatGrid(2, 2, 1.0f)));
}

inline GmSurfMesh& MeshOf(const StaticRecord& record)
{
    return *const_cast<GmSurfMesh*>(static_cast<const GmSurfMesh*>(record.SurfaceData().surface->Geometry()));
}

}  // namespace optimized_cpu_test
