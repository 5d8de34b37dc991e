#pragma once

#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/definition/ReplaySimulationRunResult.h"
#include "simulation/runtime/world/ReplayPhysicsStepTable.h"
#include "vantorel/simulation/SimulationBackend.h"

#include <string_view>

// What one backend makes a session and its runtime do: at the start of a
// run, before each advance and at every tick, on the physics of its own step
// table. A session owns the one of its backend (MakeReplayBackend); the
// session and the runtime reach a backend only through this interface.
class ReplayBackend {
public:
    using Step = ReplaySimulationStepExecution (*)(ReplaySimulationRuntime& runtime, const ReplayControlTick& tick);

    ReplayBackend() = default;
    virtual ~ReplayBackend() = default;
    ReplayBackend(const ReplayBackend&) = delete;
    ReplayBackend& operator=(const ReplayBackend&) = delete;

    // The backend the runtime carries: Batched runs as Reference.
    virtual vantorel::SimulationBackend Leaf() const = 0;
    // Success when runs start and advance on the CPU; otherwise why they cannot.
    virtual ReplaySimulationRunResult HostRunRefusal() const { return ReplaySimulationRunResult::Success; }
    // Success when the runtime steps on the CPU; otherwise what a step gives.
    virtual ReplaySimulationRunResult HostStepRefusal() const { return ReplaySimulationRunResult::Success; }
    // Why a host call that the backend cannot serve did nothing; empty when it serves them.
    virtual std::string_view HostCallDiagnostic() const { return {}; }
    // Whether a checkpoint that respawns at the car's transform clears its free-wheel.
    virtual bool ClearsCurrentTransformCheckpointFreewheel() const { return true; }
    // The physics of each step path; a table of static storage.
    virtual const ReplayPhysicsStepTable& PhysicsSteps() const { return ReferencePhysicsSteps(); }

    // After the runtime of a whole-timeline run has started.
    virtual void PrepareForTimeline(ReplaySimulationRuntime& /*runtime*/) const {}
    // After a successful incremental start.
    virtual void PrepareForIncremental(ReplaySimulationRuntime& /*runtime*/) const {}
    // Before the ticks of an incremental advance.
    virtual void CertifyForAdvance(ReplaySimulationRuntime& /*runtime*/) const {}
    // The step of every tick of one call, chosen here, once.
    virtual Step SelectStep() const = 0;
};
