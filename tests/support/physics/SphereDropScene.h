#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "support/physics/RigidBodyScene.h"

namespace physicstest {

// A ball of radius 0.5 dropped, spinning and drifting, from 1.5 m onto a
// hand-built bumpy ground mesh of 8 by 8 one-metre cells (asphalt and grass
// triangles), the ball's side taking the whole correction of each contact.
// Everything it touches is its own, so scenes on several threads share no
// engine node.
class SphereDropScene {
public:
    static constexpr float BallRadius = 0.5f;

    SphereDropScene();

    void Step() { scene_.Step(); }
    RigidBody& Ball() { return *ball_; }
    const RigidBody& Ball() const { return *ball_; }
    const StaticBody& Ground() const { return *ground_; }
    RigidBodyScene& Scene() { return scene_; }

private:
    CMwNodRef<CPlugMaterial> asphalt_;
    CMwNodRef<CPlugMaterial> grass_;
    RigidBodyScene scene_;
    RigidBody* ball_ = nullptr;
    StaticBody* ground_ = nullptr;
};

}  // namespace physicstest
