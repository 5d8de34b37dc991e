/*
 * Dispatches a pair of located shapes to its collision routine. The kind of the second shape is
 * looked up, the route gives a table index, and a reversed route runs with the shapes swapped
 * before its new contacts are turned around.
 */
#include "engine/physics/collision/GmSurfPairTable.h"

#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/collision/GmSurfPairRoutes.h"

#include <optional>

namespace gm_surf_pair_table_detail {

using Kind = GmSurf::EGmSurfType;

// Gives no value when none of the five tests matches, which the caller treats as a pair without a
// query.
std::optional<Kind> KindOf(const GmSurf* shape)
{
    if (GmSurf::IsExactly<GmSurfSphere>(shape)) return Kind::Sphere;
    if (GmSurf::IsExactly<GmSurfEllipsoid>(shape)) return Kind::Ellipsoid;
    if (GmSurf::IsExactly<GmSurfPolygon>(shape)) return Kind::Polygon;
    if (GmSurf::IsExactly<GmSurfBox>(shape)) return Kind::Box;
    if (GmSurf::IsExactly<GmSurfMesh>(shape)) return Kind::Mesh;
    return std::nullopt;
}

// Indexed by GmSurfPairRoutine.
constexpr GmCollisionRoutine kRoutines[GmSurfPairRoutineCount] = {
    GmCollision_NotHandled,        GmCollision_Sphere_Sphere,     GmCollision_Sphere_Ellipsoid,
    GmCollision_Sphere_Polygon,    GmCollision_Sphere_Box,        GmCollision_Sphere_Mesh,
    GmCollision_Ellipsoid_Polygon, GmCollision_Ellipsoid_Mesh,    GmCollision_Box_Box,
    GmCollision_Box_Mesh,          GmCollision_Mesh_Mesh,
};

}  // namespace gm_surf_pair_table_detail

int CollideByPairTable(GmSurf::EGmSurfType selfKind, const LocatedGmSurf& self, const LocatedGmSurf& other,
                       CGmCollisionBuffer& buffer)
{
    using namespace gm_surf_pair_table_detail;
    const std::optional<Kind> otherKind = KindOf(other.surf);
    if (!otherKind) {
        return GmCollision_NotHandled(self, other, buffer);
    }
    const GmSurfPairRoute route = GmSurfPairRouteOf(selfKind, *otherKind);
    const GmCollisionRoutine routine = kRoutines[static_cast<u32>(route.routine)];
    if (!route.reversed) {
        return routine(self, other, buffer);
    }
    // Must be read before the routine runs, since the buffer may already hold contacts of other
    // pairs. With 3 present and 2 added, only indices 3 and 4 are turned.
    const u32 firstNew = buffer.GetCurrentCount();
    return FinishReversedCollision(routine(other, self, buffer), firstNew, buffer);
}

// Expects the count from before the routine ran. A zero result leaves the buffer as it is, and any
// other result is returned as 1.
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
