#pragma once

#include "search/condition/ConditionProgram.h"
#include "search/gpu/CudaDeviceProfile.h"
#include "search/run/SearchClock.h"

#include "vantorel/experimental/PhysicsSandboxCudaSearchBatch.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchConfiguration.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the search's GPU batch loop needs of a resident GPU search session
// and of the device, behind one seam.
namespace quenwick {

// True when the caller wants the batch to stop early.
using CudaCancellationProbe = std::function<bool()>;

// A best found earlier that a new session starts from instead of a baseline.
using CudaSearchIncumbent = vantorel::experimental::PhysicsSandboxCudaIncumbent;

struct CudaSearchConditionTimes {
    double lastImprovementTimeSeconds = 0.0;
    double lastRestartTimeSeconds = 0.0;
};

// Kept by the loop: a promotion recreates the session from it.
struct CudaSearchSessionConfiguration {
    std::uint32_t maximumBatchSize = 0;
    std::int64_t earliestMutationTimeMs = 0;
    std::int64_t evaluationStartTimeMs = 0;
    std::int64_t evaluationEndTimeMs = 0;
    std::vector<vantorel::experimental::PhysicsSandboxCudaModifier> modifiers;
    vantorel::experimental::PhysicsSandboxCudaEvaluator evaluator;
    // With its times, present when the run has a condition program.
    const ConditionProgram* conditionProgram = nullptr;
    std::optional<CudaSearchConditionTimes> condition;
    bool useSessionSpecialization = false;
    bool useLegacyMutationPipelineForTesting = false;
    bool captureBestState = false;
    std::optional<CudaSearchIncumbent> incumbent;
};

// A session call's answer: the value, or the session's diagnostic.
template<typename T>
struct CudaSessionOutcome {
    std::optional<T> value;
    std::string diagnostic;
    // Set when a reservation failed for want of device memory.
    bool allocationFailed = false;

    static CudaSessionOutcome Success(T value) { return {std::move(value), {}, false}; }
    static CudaSessionOutcome Failure(std::string diagnostic, bool allocationFailed = false)
    {
        return {std::nullopt, std::move(diagnostic), allocationFailed};
    }
};

using CudaSearchBatch = vantorel::experimental::PhysicsSandboxCudaSearchBatch;

class CudaSearchSession {
public:
    virtual ~CudaSearchSession() = default;
    virtual CudaSessionOutcome<CudaSearchBatch> EvaluateBaseline(const CudaCancellationProbe& probe) = 0;
    virtual CudaSessionOutcome<CudaSearchBatch> RunBatch(std::uint64_t firstCandidateId, std::uint32_t candidateCount,
                                                         const CudaCancellationProbe& probe) = 0;
    // The capacity granted.
    virtual CudaSessionOutcome<std::uint32_t> ReserveBatchCapacity(std::uint32_t candidateCount) = 0;
    virtual CudaSessionOutcome<bool> UpdateConditionTimes(double lastImprovementTimeSeconds,
                                                          double lastRestartTimeSeconds) = 0;
};

// The device a GPU run uses: its sessions, its limits and the clock that
// times its batches.
struct CudaSearchDevice {
    std::function<CudaSessionOutcome<std::unique_ptr<CudaSearchSession>>(const CudaSearchSessionConfiguration&)>
        createSession;
    std::function<CudaCalibrationSafetyLimits()> queryLimits;
    std::function<std::int64_t()> monotonicNowNs = MonotonicNowNs;
};

// The device of this build: it makes no session, so a run that reaches the
// GPU loop fails at its creation.
const CudaSearchDevice& UnavailableCudaSearchDevice();

// The run's GPU settings: a fixed batch size or a calibrated one, and the
// pipeline and target in the device's form.
struct CudaSearchSettings {
    std::uint32_t batchSize = 0;
    bool calibrationEnabled = false;
    bool sessionSpecializationEnabled = true;
    std::vector<vantorel::experimental::PhysicsSandboxCudaModifier> modifiers;
    vantorel::experimental::PhysicsSandboxCudaEvaluator evaluator;
};

}  // namespace quenwick
