/*
 * Finds a wheel's tree in the solid, keeps its rest pose, and writes moved poses back to the tree.
 */
#include "engine/vehicle/CSceneVehicleSurfaceHandler.h"

#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"

namespace scene_vehicle {

void SSurfaceHandler::Init(const CPlugSolid& solid, const SSurfaceId& surfaceId)
{
    tree = solid.GetPlugFromId(surfaceId.Id());
    restIso = tree != nullptr ? tree->LocalIso() : Identity();
    currentIso = restIso;
}

void SSurfaceHandler::PlaceAtRestOffsetY(float offset)
{
    // Starting from the rest pose keeps repeated calls from adding up: offsets 0.1 then 0.2 leave
    // y at rest plus 0.2.
    GmIso4 pose = restIso;
    pose.translation.y = pose.translation.y + offset;
    currentIso = pose;
    if (tree != nullptr) {
        tree->SetLocation(pose);
    }
}

void SSurfaceHandler::UpdateSurface()
{
    if (tree != nullptr) {
        tree->SetLocation(currentIso);
    }
}

}  // namespace scene_vehicle
