/*
 * Runs the physics tick with the reference routines, which forward straight to the zone, the body
 * or the collision zone, while PhysicsStep2With fixes the order of calls. The observer hooks
 * bracket a body's substeps and do nothing when no observer is set.
 */
#include "engine/physics/world/CHmsZoneDynamicStepBody.h"

namespace hms_step_detail {

struct ReferenceStepRoutines {
    void ComputeForces(CHmsZoneDynamic& zone, CHmsCorpus& corpus, float dt) { zone.ComputeCorpusForces(corpus, dt); }
    void DoPreCollisionDynamic(CHmsDyna& dyna, float dt) { dyna.DoPreCollisionDynamic(dt); }
    void DoPostCollisionDynamic(CHmsDyna& dyna) { dyna.DoPostCollisionDynamic(); }
    void DetectCollisions(CHmsCollisionManager::SZone& zone, CHmsCollisionBuffer& buffer, CHmsCorpus& corpus)
    {
        zone.DetectCollisionsCorpus(buffer, corpus);
    }
    void RespondToCollisions(CHmsZoneDynamic& zone, CHmsCollisionBuffer& buffer)
    {
        zone.ComputeCollisionResponse(buffer);
    }
};

}  // namespace hms_step_detail

void CHmsZoneDynamic::PhysicsStep2()
{
    hms_step_detail::ReferenceStepRoutines routines;
    PhysicsStep2With(routines);
}

// Here dt is the substep's length, not the tick's, and the call comes before that substep's forces
// are computed.
void CHmsZoneDynamic::NotifyBeforeCollisionSubstep(CHmsCorpus& corpus, float dt)
{
    if (collisionSubstepObserver_ != nullptr) {
        collisionSubstepObserver_->BeforeCollisionSubstep(corpus, dt);
    }
}

// Runs before CopyTempToState, which follows the last substep.
void CHmsZoneDynamic::NotifyAfterCollisionSubstep(CHmsCorpus& corpus, float dt)
{
    if (collisionSubstepObserver_ != nullptr) {
        collisionSubstepObserver_->AfterCollisionSubstep(corpus, dt);
    }
}
