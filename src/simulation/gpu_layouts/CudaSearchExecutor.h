#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantorel::simulation {

class CudaSearchDeviceApi;

// Runs the GPU brute-force search from one branch point: the baseline once,
// then batches of candidates by 64-bit id. Move-only; one thread at a time.
// A default or moved-from executor holds no implementation.
class CudaSearchExecutor {
public:
    // True when the caller wants the work to stop.
    using CancellationProbe = std::function<bool()>;

    CudaSearchExecutor() noexcept;
    CudaSearchExecutor(CudaSearchExecutor&& other) noexcept;
    CudaSearchExecutor& operator=(CudaSearchExecutor&& other) noexcept;
    CudaSearchExecutor(const CudaSearchExecutor&) = delete;
    CudaSearchExecutor& operator=(const CudaSearchExecutor&) = delete;
    ~CudaSearchExecutor();

    // Nothing, with the reason in diagnostic when given, when it cannot be built.
    static std::optional<CudaSearchExecutor> Create(const CudaSearchExecutorConfiguration& configuration,
                                                    std::string* diagnostic = nullptr) noexcept;
    // The same on a given device; Create uses the process's CUDA runtime.
    static std::optional<CudaSearchExecutor> CreateOnDevice(CudaSearchDeviceApi& device,
                                                            const CudaSearchExecutorConfiguration& configuration,
                                                            std::string* diagnostic = nullptr) noexcept;

    bool ReserveBatchCapacity(u32 candidateCount, std::string* diagnostic = nullptr) noexcept;
    CudaSearchBatchExecution EvaluateBaseline() noexcept;
    CudaSearchBatchExecution EvaluateBaseline(const CancellationProbe& probe) noexcept;
    CudaSearchBatchExecution RunBatch(u64 firstCandidateId, u32 candidateCount, bool cancelled) noexcept;
    CudaSearchBatchExecution RunBatch(u64 firstCandidateId, u32 candidateCount,
                                      const CancellationProbe& probe) noexcept;
    // The two times the condition program reads.
    bool UpdateConditionTimes(double lastImprovementTimeSeconds, double lastRestartTimeSeconds) noexcept;
    u32 BatchCapacity() const noexcept;

    // The device side, which the GPU execution provides.
    struct Impl;

private:
    explicit CudaSearchExecutor(std::unique_ptr<Impl> impl) noexcept;

    std::unique_ptr<Impl> impl_;
};

}  // namespace vantorel::simulation
