#pragma once

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchBatch.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchConfiguration.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vantorel::experimental {

// A GPU search branching from a loaded GPU sandbox's current position. It
// copies what it needs and shares only the sandbox's immutable input and
// plan storages, so the sandbox may move on meanwhile. Move-only; one
// thread at a time; never throws.
class PhysicsSandboxCudaSearchSession {
public:
    // True when the caller wants the batch to stop.
    using CancellationProbe = std::function<bool()>;
    struct Impl;

    explicit PhysicsSandboxCudaSearchSession(std::unique_ptr<Impl> impl) noexcept;
    PhysicsSandboxCudaSearchSession(PhysicsSandboxCudaSearchSession&&) noexcept;
    PhysicsSandboxCudaSearchSession& operator=(PhysicsSandboxCudaSearchSession&&) noexcept;
    ~PhysicsSandboxCudaSearchSession();

    PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> EvaluateBaseline() noexcept;
    PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> EvaluateBaseline(const CancellationProbe& probe) noexcept;
    PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> RunBatch(std::uint64_t firstCandidateId,
                                                                 std::uint32_t candidateCount, bool cancelled) noexcept;
    PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> RunBatch(std::uint64_t firstCandidateId,
                                                                 std::uint32_t candidateCount,
                                                                 const CancellationProbe& probe) noexcept;
    // The capacity granted.
    PhysicsSandboxResult<std::uint32_t> ReserveBatchCapacity(std::uint32_t candidateCount) noexcept;
    PhysicsSandboxResult<bool> UpdateConditionTimes(double lastImprovementTimeSeconds,
                                                    double lastRestartTimeSeconds) noexcept;

private:
    std::unique_ptr<Impl> impl_;
};

PhysicsSandboxResult<PhysicsSandboxCudaSearchSession> CreatePhysicsSandboxCudaSearchSession(
    PhysicsSandbox& sandbox, const PhysicsSandboxCudaSearchConfiguration& configuration) noexcept;

}  // namespace vantorel::experimental
