#pragma once

#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"
#include "simulation/runtime/ReplaySimulationRuntimeState.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "simulation/runtime/session/ReplaySimulationSessionImpl.h"

// Single pieces of a runtime's step and a session's GPU records that only the
// tests reach for; the runtime and the session befriend this record.
struct ReplaySimulationInternals {
    // Clock installed, the body's owner told that the step's contacts are
    // done, as the end of a step tells it; false unless started and idle.
    static bool ApplyAfterContactsReference(ReplaySimulationRuntime& runtime)
    {
        ReplaySimulationRuntime::State& state = *runtime.state_;
        if (!state.StartedAndIdle()) {
            return false;
        }
        state.world.InstallSimulationTimeAsCurrent();
        state.phase = ReplaySimulationRuntime::Phase::Stepping;
        state.body.Corpus().NotifyOwnerAfterContacts();
        state.phase = ReplaySimulationRuntime::Phase::Idle;
        return true;
    }

    // The car's collision tree bounds refreshed from its shapes' places, as
    // the force pass leaves them; a restored clone keeps the bounds of the
    // last pass run here. False unless started and idle.
    static bool RefreshCarCollisionTree(ReplaySimulationRuntime& runtime)
    {
        ReplaySimulationRuntime::State& state = *runtime.state_;
        if (!state.StartedAndIdle()) {
            return false;
        }
        if (CPlugTree* tree = state.body.Solid().CollisionTree(); tree != nullptr) {
            tree->UpdateBoundingBox(0);
        }
        return true;
    }

    // The flat scene a GPU session made from its map's static models; null
    // on other backends.
    static const vantorel::simulation::CudaHostScene* HostScene(const ReplaySimulationSession& session)
    {
        return session.impl_->cuda.hostScene ? &*session.impl_->cuda.hostScene : nullptr;
    }
};
