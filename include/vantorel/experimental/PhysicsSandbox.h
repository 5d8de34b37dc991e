#pragma once

#include "vantorel/experimental/PhysicsSandboxError.h"
#include "vantorel/experimental/PhysicsSandboxInputs.h"
#include "vantorel/experimental/PhysicsSandboxOptions.h"
#include "vantorel/experimental/PhysicsSandboxScene.h"
#include "vantorel/experimental/PhysicsSandboxStateView.h"
#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ValidationTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The library's interactive door to the simulation: load one replay or map,
// edit its inputs, advance tick by tick, read the car and the race, capture
// and restore states, clone. Every operation is noexcept and answers with a
// result. A sandbox is used by one thread at a time; independent sandboxes
// and clones may run on different threads.
namespace vantorel::experimental {

class PhysicsSandbox;

// A captured state: a copyable handle to an immutable record. It restores
// into the sandbox it came from, its clones, or a sandbox loaded from the
// same bytes with the same options.
class PhysicsSandboxState {
public:
    struct Impl;

    PhysicsSandboxState() noexcept = default;
    explicit PhysicsSandboxState(std::shared_ptr<const Impl> impl) noexcept;
    PhysicsSandboxState(const PhysicsSandboxState&) = default;
    PhysicsSandboxState& operator=(const PhysicsSandboxState&) = default;
    PhysicsSandboxState(PhysicsSandboxState&&) noexcept = default;
    PhysicsSandboxState& operator=(PhysicsSandboxState&&) noexcept = default;
    ~PhysicsSandboxState();

    // The view at capture; a default view for a handle without a record.
    const PhysicsSandboxStateView& View() const noexcept;

private:
    friend class PhysicsSandbox;

    std::shared_ptr<const Impl> impl_;
};

class PhysicsSandbox {
public:
    struct Impl;

    // Made only by CreatePhysicsSandbox and ClonePhysicsSandbox.
    explicit PhysicsSandbox(std::unique_ptr<Impl> impl) noexcept;
    PhysicsSandbox(PhysicsSandbox&&) noexcept;
    PhysicsSandbox& operator=(PhysicsSandbox&&) noexcept;
    PhysicsSandbox(const PhysicsSandbox&) = delete;
    PhysicsSandbox& operator=(const PhysicsSandbox&) = delete;
    ~PhysicsSandbox();

    // Reference for a moved-from handle.
    SimulationBackend Backend() const noexcept;

    // Loads a replay (standalone maps refused) and runs the countdown; the
    // answer is the state at race tick 0. The bytes are read during the call only.
    PhysicsSandboxResult<PhysicsSandboxStateView> LoadReplay(ByteView bytes, const ReplayIdentity& identity) noexcept;
    // Also loads a standalone map, in Canonical mode.
    PhysicsSandboxResult<PhysicsSandboxStateView> LoadScenario(ByteView bytes,
                                                               const ReplayIdentity& identity) noexcept;
    PhysicsSandboxResult<PhysicsSandboxStateView> LoadScenarioFile(ByteView bytes, const ReplayIdentity& identity,
                                                                   bool acceptStandaloneChallenge) noexcept;

    PhysicsSandboxResult<std::string> ReadMapName() const noexcept;
    PhysicsSandboxResult<PhysicsSandboxSceneView> ReadScene() const noexcept;
    // Another reference to the shared scene, never a copy.
    PhysicsSandboxResult<PhysicsSandboxRenderSceneHandle> ReadRenderScene() const noexcept;

    PhysicsSandboxResult<PhysicsSandboxInputEvents> ReadInputs() const noexcept;
    // Events before the current time must stay as they are; answers the new event count.
    PhysicsSandboxResult<std::size_t> ReplaceInputs(PhysicsSandboxInputEvents events) noexcept;
    // Replaces the events with times in [minimumTimeMs, maximumTimeMs], both
    // multiples of the tick and not before the current time; answers the new
    // event count.
    PhysicsSandboxResult<std::size_t> ReplaceInputWindow(std::int64_t minimumTimeMs, std::int64_t maximumTimeMs,
                                                         PhysicsSandboxInputEvents events) noexcept;

    // At most up to the horizon; answers the state after the ticks.
    PhysicsSandboxResult<PhysicsSandboxStateView> AdvanceTicks(std::uint32_t count) noexcept;
    // Canonical mode only; a multiple of the tick, not before the current
    // time. Answers the unchanged current state.
    PhysicsSandboxResult<PhysicsSandboxStateView> SetSimulationHorizonMs(std::uint32_t horizonMs) noexcept;
    PhysicsSandboxResult<PhysicsSandboxStateView> ReadState() const noexcept;

    PhysicsSandboxResult<PhysicsSandboxState> CaptureState() const noexcept;
    PhysicsSandboxResult<PhysicsSandboxStateView> RestoreState(const PhysicsSandboxState& state) noexcept;

private:
    friend struct PhysicsSandboxAccess;

    std::unique_ptr<Impl> impl_;
};

// The source is always left empty, whether creation succeeds or not.
PhysicsSandboxResult<PhysicsSandbox> CreatePhysicsSandbox(AssetSource source,
                                                          const PhysicsSandboxOptions& options) noexcept;

// Only OptimizedCpu sandboxes clone. The clone stands where the source
// stands and is independent of it from then on.
PhysicsSandboxResult<PhysicsSandbox> ClonePhysicsSandbox(const PhysicsSandbox& source) noexcept;

// Advances Batched sandboxes one after another on the calling thread; one
// result per pointer, in order. Empty when something unexpected failed.
std::vector<PhysicsSandboxResult<PhysicsSandboxStateView>> AdvancePhysicsSandboxes(
    const std::vector<PhysicsSandbox*>& sandboxes, std::uint32_t count) noexcept;

}  // namespace vantorel::experimental
