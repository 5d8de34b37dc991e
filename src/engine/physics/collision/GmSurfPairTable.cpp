#include "engine/physics/collision/GmSurfPairTable.h"

#include "engine/physics/collision/GmCollisionRoutines.h"

#include <optional>

namespace gm_surf_pair_table_detail {

using Kind = GmSurf::EGmSurfType;

// Rows and columns in this order.
constexpr Kind kKinds[] = {Kind::Sphere, Kind::Ellipsoid, Kind::Polygon, Kind::Box, Kind::Mesh};
constexpr u32 kKindCount = 5;

std::optional<u32> RowOf(Kind kind)
{
    for (u32 row = 0; row < kKindCount; ++row) {
        if (kKinds[row] == kind) {
            return row;
        }
    }
    return std::nullopt;
}

std::optional<u32> RowOf(const GmSurf* shape)
{
    if (GmSurf::IsExactly<GmSurfSphere>(shape)) return 0;
    if (GmSurf::IsExactly<GmSurfEllipsoid>(shape)) return 1;
    if (GmSurf::IsExactly<GmSurfPolygon>(shape)) return 2;
    if (GmSurf::IsExactly<GmSurfBox>(shape)) return 3;
    if (GmSurf::IsExactly<GmSurfMesh>(shape)) return 4;
    return std::nullopt;
}

struct PairEntry {
    GmCollisionRoutine routine;
    // Called with the two shapes swapped, its contacts turned around after.
    bool reversed;
};

constexpr PairEntry kNone = {GmCollision_NotHandled, false};

// [self][other].
constexpr PairEntry kPairTable[kKindCount][kKindCount] = {
    // sphere
    {{GmCollision_Sphere_Sphere, false},
     {GmCollision_Sphere_Ellipsoid, false},
     {GmCollision_Sphere_Polygon, false},
     {GmCollision_Sphere_Box, false},
     {GmCollision_Sphere_Mesh, false}},
    // ellipsoid
    {{GmCollision_Sphere_Ellipsoid, true},
     kNone,
     {GmCollision_Ellipsoid_Polygon, false},
     kNone,
     {GmCollision_Ellipsoid_Mesh, false}},
    // polygon
    {{GmCollision_Sphere_Polygon, true}, {GmCollision_Ellipsoid_Polygon, true}, kNone, kNone, kNone},
    // box
    {{GmCollision_Sphere_Box, true}, kNone, kNone, {GmCollision_Box_Box, false}, {GmCollision_Box_Mesh, false}},
    // mesh
    {{GmCollision_Sphere_Mesh, true},
     {GmCollision_Ellipsoid_Mesh, true},
     kNone,
     {GmCollision_Box_Mesh, true},
     {GmCollision_Mesh_Mesh, false}},
};

}  // namespace gm_surf_pair_table_detail

int CollideByPairTable(GmSurf::EGmSurfType selfKind, const LocatedGmSurf& self, const LocatedGmSurf& other,
                       CGmCollisionBuffer& buffer)
{
    using namespace gm_surf_pair_table_detail;
    const std::optional<u32> row = RowOf(selfKind);
    const std::optional<u32> column = RowOf(other.surf);
    if (!row || !column) {
        return GmCollision_NotHandled(self, other, buffer);
    }
    const PairEntry& entry = kPairTable[*row][*column];
    if (!entry.reversed) {
        return entry.routine(self, other, buffer);
    }
    const u32 firstNew = buffer.GetCurrentCount();
    return FinishReversedCollision(entry.routine(other, self, buffer), firstNew, buffer);
}

int FinishReversedCollision(int result, u32 firstNew, CGmCollisionBuffer& buffer)
{
    if (result == 0) {
        return 0;
    }
    const u32 count = buffer.GetCurrentCount();
    for (u32 i = firstNew; i < count; ++i) {
        buffer.GetCollision(i).Neg();
    }
    return 1;
}

int GmCollision_NotHandled(const LocatedGmSurf&, const LocatedGmSurf&, CGmCollisionBuffer&)
{
    return 0;
}
