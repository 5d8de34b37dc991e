#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/SSurfaceId.h"

class CPlugSolid;
class CPlugTree;

namespace scene_vehicle {

// Links a wheel to its tree in the vehicle solid: the tree's pose at rest
// and the pose the suspension currently gives it.
struct SSurfaceHandler {
    // Not owned; null when the solid has no tree of the wheel's id.
    CPlugTree* tree = nullptr;
    GmIso4 restIso = Identity();
    GmIso4 currentIso = Identity();

    // Binds the solid's tree of that id; its local pose becomes the rest and
    // the current pose (identity without a tree).
    void Init(const CPlugSolid& solid, const SSurfaceId& surfaceId);
    void Reset() { ResetCurrentPose(); }
    // Moves the bound tree to the current pose.
    void UpdateSurface();
    // The rest pose moved by offset along y, as the current pose and on the
    // bound tree at once: the tree's copy comes from the values, not from
    // reading back the pose just stored (a wide read over the narrow store
    // of y waits for that store to leave the core).
    void PlaceAtRestOffsetY(float offset);

    CPlugTree* Tree() const { return tree; }
    void BindTree(CPlugTree* bound) { tree = bound; }
    const GmIso4& RestPose() const { return restIso; }
    const GmIso4& CurrentPose() const { return currentIso; }
    const GmMat3& RestRotation() const { return restIso.rotation; }
    const GmVec3& RestPoint() const { return restIso.translation; }
    const GmMat3& CurrentRotation() const { return currentIso.rotation; }
    const GmVec3& CurrentPoint() const { return currentIso.translation; }
    void SetRestPose(const GmIso4& pose) { restIso = pose; }
    void SetRestPose(const GmMat3& rotation, const GmVec3& point) { restIso.Set(rotation, point); }
    void SetCurrentPose(const GmIso4& pose) { currentIso = pose; }
    void SetCurrentPose(const GmMat3& rotation, const GmVec3& point) { currentIso.Set(rotation, point); }
    void ResetCurrentPose() { currentIso = restIso; }
    void OffsetCurrentY(float offset) { currentIso.translation.y = currentIso.translation.y + offset; }

    static GmIso4 Identity()
    {
        GmIso4 identity;
        identity.SetIdentity();
        return identity;
    }
};

static_assert(sizeof(SSurfaceHandler) == sizeof(CPlugTree*) + 2 * sizeof(GmIso4));

}  // namespace scene_vehicle
