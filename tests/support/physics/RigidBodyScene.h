#pragma once

#include "engine/core/Types.h"
#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsForceField.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZoneDynamic.h"
#include "engine/solid/CPlugSolid.h"

#include <memory>
#include <vector>

namespace physicstest {

// A rigid body the way the runtime builds one: dynamics, item and corpus
// held by value (destroyed corpus first), the item holding an empty solid.
struct RigidBody {
    CHmsDyna dyna;
    CHmsItem item;
    CHmsCorpus corpus;

    RigidBody();
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;
};

// A static body the way the map's static scene builds one: item and corpus,
// no dynamics.
struct StaticBody {
    CHmsItem item;
    CHmsCorpus corpus;
};

struct BodySpec {
    // Replaces the empty solid (before the parameters are set).
    CMwNodRef<CPlugSolid> solid;
    CHmsDynaParams params;
    CHmsDyna::EDynamicType dynamicType = CHmsDyna::EDynamicType_FullAngularDynamics;
    CHmsItem::ECollisionGroup collisionGroup = CHmsItem::ECollisionGroup_Dynamic;
    // Who takes the position correction of a contact with impulses.
    CHmsItem::EDynamicType impulsePriority = CHmsItem::EDynamicType_Static;
    GmIso4 location;
    GmVec3 linearSpeed;
    GmVec3 angularSpeed;
};

// Mass 1, unit-sphere-like inverse inertia, the solid defaults for damping
// scales and step distance, force scale 1, at the origin.
BodySpec DefaultBodySpec();

// A dynamic zone bound to its own collision zone, with a gravity field of
// (0, -9.81, 0) and a 10 ms clock installed on the calling thread.
class RigidBodyScene {
public:
    explicit RigidBodyScene(u32 tickPeriodMs = 10);
    ~RigidBodyScene();
    RigidBodyScene(const RigidBodyScene&) = delete;
    RigidBodyScene& operator=(const RigidBodyScene&) = delete;

    // Active dynamics placed and set moving, then added to the zone.
    RigidBody& AddBody(const BodySpec& spec);
    // A body without dynamics holding solid, with the block-mobil defaults
    // (static, group 4), registered in the collision zone, whose static
    // trees are then rebuilt.
    StaticBody& AddStaticBody(CPlugSolid* solid, const GmIso4& location);
    void Step() { zone.PhysicsStep2(); }

    CMwCmdBufferCore core;
    CHmsCollisionManager::SZone collisionZone;
    CHmsZoneDynamic zone;
    CHmsForceFieldUniform gravity;
    std::vector<std::unique_ptr<RigidBody>> bodies;
    std::vector<std::unique_ptr<StaticBody>> staticBodies;

private:
    CMwCmdBufferCore* previousCore_;
};

}  // namespace physicstest
