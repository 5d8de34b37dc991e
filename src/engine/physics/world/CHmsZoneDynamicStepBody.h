#pragma once

// The body of the physics tick, shared by the reference tick and the
// optimized ones so that they cannot drift apart: only the routines of the
// Routines argument differ between them.

#include "engine/core/binary32/Binary32.h"
#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCollisionSubstepObserver.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsZoneDynamic.h"
#include "engine/physics/world/PhysicsStepTiming.h"

#include <algorithm>

namespace hms_step_body_detail {

// Without a current core there is no clock: the tick lasts no time.
inline float TickSeconds()
{
    const CMwCmdBufferCore* core = CMwCmdBufferCore::Current();
    return SecondsFromMwTimeForPhysicsStep2(core != nullptr ? core->Timer().GetSchemePeriod() : 0u);
}

}  // namespace hms_step_body_detail

// Orders are part of the result: bodies in list order, each corpus's
// substeps finished before the next corpus starts. The loops keep the counts
// taken at their start (a callback that adds corpora does not extend the
// tick), but never read past the current end of a list that a callback
// shortened.
template <class Routines>
void CHmsZoneDynamic::PhysicsStep2With(Routines& routines)
{
    const float dt = hms_step_body_detail::TickSeconds();
    const std::size_t dynamicCount = dynamicCorpuses_.size();

    for (std::size_t i = 0; i < dynamicCount && i < dynamicCorpuses_.size(); ++i) {
        CHmsCorpus& corpus = *dynamicCorpuses_[i];
        if (corpus.IsExcludedFromInitialForcePass()) {
            continue;
        }
        routines.ComputeForces(*this, corpus, dt);
        if (CHmsDyna* dyna = corpus.Dynamics()) {
            routines.DoPreCollisionDynamic(*dyna, dt);
        }
    }

    if (collisionManagerZone_ != nullptr) {
        CHmsCollisionManager::SZone& collisionZone = *collisionManagerZone_;
        collisionZone.PrepareCollisions();
        for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
            CHmsCollisionManager::SGroup* group = collisionZone.GroupAtOrNull(g);
            if (group == nullptr || group->IsDisabled()) {
                continue;
            }
            const u32 movingCount = group->NonStaticCorpusCount();
            for (u32 j = 0; j < movingCount && j < group->NonStaticCorpusCount(); ++j) {
                RunSubstepsWith(routines, *group->NonStaticCorpusAt(j), dt);
            }
        }
    }

    for (std::size_t i = 0; i < dynamicCount && i < dynamicCorpuses_.size(); ++i) {
        dynamicCorpuses_[i]->NotifyOwnerAfterContacts();
    }
}

template <class Routines>
void CHmsZoneDynamic::RunSubstepsWith(Routines& routines, CHmsCorpus& corpus, float dt)
{
    CHmsDyna* dyna = corpus.Dynamics();
    if (dyna == nullptr) {
        DetectAndRespondWith(routines, corpus);
        return;
    }
    if (!dyna->IsDynamicActive()) {
        return;
    }
    dyna->CopyStateToTemp();
    const CHmsDyna::CHmsStateDyna& state = dyna->CurrentState();
    const u32 substeps = std::min(ComputeSubstepCount(state.linearSpeed.PhysicsStep2LinearSpeedLength(),
                                                      state.angularSpeed.PhysicsStep2AngularSpeedLength(), dt,
                                                      dyna->Parameters().maxStepDistance),
                                  CHmsZoneDynamic_PhysicsStep2MaxSubsteps);
    // The remaining time is reduced one split at a time, so the last
    // substep is not simply the split.
    float remaining = dt;
    if (substeps > 1) {
        const float split = dt / Binary32::FromUnsignedInteger(substeps);
        for (u32 s = 1; s < substeps; ++s) {
            RunSubstepWith(routines, corpus, *dyna, split);
            remaining = remaining - split;
        }
    }
    RunSubstepWith(routines, corpus, *dyna, remaining);
    dyna->CopyTempToState();
}

template <class Routines>
void CHmsZoneDynamic::RunSubstepWith(Routines& routines, CHmsCorpus& corpus, CHmsDyna& dyna, float h)
{
    NotifyBeforeCollisionSubstep(corpus, h);
    routines.ComputeForces(*this, corpus, h);
    routines.DoPreCollisionDynamic(dyna, h);
    DetectAndRespondWith(routines, corpus);
    routines.DoPostCollisionDynamic(dyna);
    NotifyAfterCollisionSubstep(corpus, h);
}

template <class Routines>
void CHmsZoneDynamic::DetectAndRespondWith(Routines& routines, CHmsCorpus& corpus)
{
    collisionBuffer_.Clear();
    if (collisionManagerZone_ != nullptr) {
        routines.DetectCollisions(*collisionManagerZone_, collisionBuffer_, corpus);
    }
    routines.RespondToCollisions(*this, collisionBuffer_);
}
