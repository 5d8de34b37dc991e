/*
 * Holds the host-side entry points of the CUDA search executor: creation, growth of the batch
 * buffers, the baseline, mutation batches, and updates of the condition times. The evaluating
 * calls check the executor's state and the candidate range here, then hand over to
 * CudaSearchExecutorRunBatch, which drives the device. Growth builds a new buffer set beside the
 * old one and swaps it in once its allocations have succeeded. Expected failures come back as a
 * status, a false or an empty optional with a diagnostic text, not as exceptions. A caller
 * evaluates the baseline successfully first, then runs mutation batches no larger than
 * BatchCapacity.
 */
#include "simulation/gpu_layouts/CudaSearchExecutor.h"

#include "engine/core/errors/AssignText.h"
#include "simulation/backends/cuda/CudaSearchExecutorImpl.h"

#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace vantorel::simulation {

// Defined in CudaSearchExecutorBatch.cpp. The parameter types must match there, or this declares a
// different overload and the link fails.
CudaSearchBatchExecution CudaSearchExecutorRunBatch(CudaSearchExecutor::Impl& impl, u64 firstCandidateId,
                                                    u32 candidateCount, bool baseline,
                                                    const CudaSearchExecutor::CancellationProbe& probe) noexcept;

namespace cuda_search_executor_detail {

constexpr const char* InvalidExecutor = "CUDA search executor is invalid";

// A null diagnostic means the caller wants no text. Successful paths pass an empty text, which
// clears a message left over from an earlier call.
void Describe(std::string* diagnostic, const char* text) noexcept
{
    if (diagnostic == nullptr) {
        return;
    }
    AssignText(*diagnostic, text);
}

// Builds the answer to a call that is turned away before the device is touched. The requested
// range is echoed so that the caller can match the refusal to its request.
CudaSearchBatchExecution Refused(u64 firstCandidateId, u32 candidateCount, const char* text) noexcept
{
    CudaSearchBatchExecution execution;
    execution.status = CudaSearchStatus::InvalidArgument;
    execution.firstCandidateId = firstCandidateId;
    execution.candidateCount = candidateCount;
    Describe(&execution.diagnostic, text);
    return execution;
}

// A complete new set of the capacity-dependent buffers, or nothing.
bool Reserve(CudaSearchExecutor::Impl& impl, u32 capacity, std::string* diagnostic)
{
    CudaSearchDeviceApi& device = impl.device;
    const CudaSearchCapacitySizes sizes =
        CudaSearchCapacityBufferSizes(impl.plan, capacity, CudaSearchEvaluatorIsFinishTime(impl.configuration));
    // The old set stays in the executor while this one is allocated, so device memory must hold
    // both for a moment. An early return drops the new set and leaves the executor usable at its
    // old capacity.
    CudaSearchCapacityBuffers fresh;
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        if (!fresh[index].Reset(device, sizes[index].count, sizes[index].elementSize)) {
            // Without this the failed allocation could surface later, when a batch reads the last
            // error after its launches and blames its own kernels.
            device.ClearPendingError();
            Describe(diagnostic, "CUDA calibration could not reserve a larger real batch");
            return false;
        }
    }
    u64 storageBytes = 0;
    // The reduction covers the batch's samples plus the incumbent's, so a capacity of 1024 is
    // sized for 1025 samples. The sum is formed in 64 bits so that the largest u32 capacity does
    // not wrap to zero.
    const CudaWinnerReduction reduction = CudaSearchWinnerReduction(
        impl, fresh[static_cast<std::size_t>(CudaSearchCapacityBuffer::CandidateSamples)], u64{capacity} + 1);
    if (const int error = device.ReductionStorageBytes(reduction, &storageBytes);
        error != CudaSearchDeviceApi::Success) {
        const std::string report = CudaSearchErrorReport(device, "sizing calibrated CUDA winner reduction", error);
        device.ClearPendingError();
        if (diagnostic != nullptr) {
            *diagnostic = report;
        }
        return false;
    }
    CudaSearchDeviceBuffer storage;
    if (!storage.Reset(device, storageBytes, 1)) {
        device.ClearPendingError();
        Describe(diagnostic, "CUDA calibration winner reduction allocation failed");
        return false;
    }
    // The swap starts after the last allocation that is checked. Buffers, byte counts and
    // maximumBatchSize must change together, because the batch code takes maximumBatchSize as the
    // proof that a batch fits.
    impl.capacity = std::move(fresh);
    impl.Fixed(CudaSearchFixedBuffer::ReductionStorage) = std::move(storage);
    impl.reductionStorageBytes = storageBytes;
    impl.coalescedStorageBytes = CudaCoalescedEditStorageBytes(impl.plan, capacity);
    impl.editsShareScratch = CudaEditsShareScratch(impl.plan, capacity, impl.coalescedStorageBytes);
    impl.configuration.maximumBatchSize = capacity;
    impl.RecomputeTotals();
    Describe(diagnostic, "");
    return true;
}

}  // namespace cuda_search_executor_detail

// These members are defined here, where Impl is a complete type, which the owning pointer needs in
// order to delete it. A default-constructed or moved-from executor holds no Impl, so the public
// calls below test for that first.
CudaSearchExecutor::CudaSearchExecutor() noexcept = default;
CudaSearchExecutor::CudaSearchExecutor(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
CudaSearchExecutor::CudaSearchExecutor(CudaSearchExecutor&& other) noexcept = default;
CudaSearchExecutor& CudaSearchExecutor::operator=(CudaSearchExecutor&& other) noexcept = default;
CudaSearchExecutor::~CudaSearchExecutor() = default;

std::optional<CudaSearchExecutor> CudaSearchExecutor::Create(const CudaSearchExecutorConfiguration& configuration,
                                                             std::string* diagnostic) noexcept
{
#if VANTOREL_WITH_CUDA
    return CreateOnDevice(CudaRuntimeSearchDeviceApi(), configuration, diagnostic);
#else
    static_cast<void>(configuration);
    cuda_search_executor_detail::Describe(diagnostic, "CUDA search is unavailable in a CPU-only build");
    return std::nullopt;
#endif
}

bool CudaSearchExecutor::ReserveBatchCapacity(u32 candidateCount, std::string* diagnostic) noexcept
{
    namespace d = cuda_search_executor_detail;
    if (!impl_) {
        d::Describe(diagnostic, d::InvalidExecutor);
        return false;
    }
    if (candidateCount == 0) {
        d::Describe(diagnostic, "CUDA batch capacity must be positive");
        return false;
    }
    // Capacity grows but does not shrink: with room for 4096, a request for 1000 succeeds at once
    // and leaves the buffers alone.
    if (candidateCount <= impl_->configuration.maximumBatchSize) {
        d::Describe(diagnostic, "");
        return true;
    }
    try {
        return d::Reserve(*impl_, candidateCount, diagnostic);
    } catch (const std::bad_alloc&) {
        d::Describe(diagnostic, "CUDA calibration host allocation failed");
    } catch (...) {
        // The door: any other escape refuses the reservation with its text.
        d::Describe(diagnostic, "unexpected CUDA calibration allocation failure");
    }
    return false;
}

CudaSearchBatchExecution CudaSearchExecutor::EvaluateBaseline() noexcept
{
    return EvaluateBaseline(CancellationProbe{});
}

CudaSearchBatchExecution CudaSearchExecutor::EvaluateBaseline(const CancellationProbe& probe) noexcept
{
    namespace d = cuda_search_executor_detail;
    if (!impl_) {
        return d::Refused(0, 0, d::InvalidExecutor);
    }
    if (impl_->baselineEvaluated) {
        return d::Refused(0, 1, "CUDA baseline was already evaluated");
    }
    CudaSearchBatchExecution execution = CudaSearchExecutorRunBatch(*impl_, 0, 1, true, probe);
    // The uploads made at creation are charged to the baseline, so mutation batches report just
    // their own traffic.
    execution.hostToDeviceBytes += impl_->creationUploadBytes;
    return execution;
}

CudaSearchBatchExecution CudaSearchExecutor::RunBatch(u64 firstCandidateId, u32 candidateCount, bool cancelled) noexcept
{
    // A flag known up front becomes a probe with a constant answer, so both overloads share one
    // path. An empty probe means that the batch cannot be cancelled.
    return RunBatch(firstCandidateId, candidateCount, cancelled ? CancellationProbe([] { return true; })
                                                                : CancellationProbe{});
}

CudaSearchBatchExecution CudaSearchExecutor::RunBatch(u64 firstCandidateId, u32 candidateCount,
                                                      const CancellationProbe& probe) noexcept
{
    namespace d = cuda_search_executor_detail;
    if (!impl_) {
        return d::Refused(firstCandidateId, candidateCount, d::InvalidExecutor);
    }
    // The last ID is first + count - 1 and must fit in 64 bits. With four candidates, a first ID
    // of max - 3 ends exactly at max and passes, while max - 2 is refused. A count of zero skips
    // the test, since count - 1 would wrap, and is refused later by the batch's size check.
    if (candidateCount != 0 && firstCandidateId > std::numeric_limits<u64>::max() - (candidateCount - 1)) {
        return d::Refused(firstCandidateId, candidateCount, "CUDA candidate ID range overflow");
    }
    return CudaSearchExecutorRunBatch(*impl_, firstCandidateId, candidateCount, false, probe);
}

bool CudaSearchExecutor::UpdateConditionTimes(double lastImprovementTimeSeconds, double lastRestartTimeSeconds) noexcept
{
    // Both times are checked before either is stored, so a refused update leaves the old pair
    // intact.
    if (!impl_ || !impl_->configuration.condition || !std::isfinite(lastImprovementTimeSeconds) ||
        !std::isfinite(lastRestartTimeSeconds)) {
        return false;
    }
    impl_->configuration.condition->lastImprovementTimeSeconds = lastImprovementTimeSeconds;
    impl_->configuration.condition->lastRestartTimeSeconds = lastRestartTimeSeconds;
    return true;
}

u32 CudaSearchExecutor::BatchCapacity() const noexcept
{
    return impl_ ? impl_->configuration.maximumBatchSize : 0;
}

const char* CudaSearchStatusName(CudaSearchStatus status) noexcept
{
    switch (status) {
    case CudaSearchStatus::Success: return "success";
    case CudaSearchStatus::InvalidArgument: return "invalid_argument";
    case CudaSearchStatus::UnsupportedConfiguration: return "unsupported_configuration";
    case CudaSearchStatus::CapacityExceeded: return "capacity_exceeded";
    case CudaSearchStatus::Cancelled: return "cancelled";
    case CudaSearchStatus::DeviceFailure: return "device_failure";
    case CudaSearchStatus::UnsupportedPhysicsTransition: return "unsupported_physics_transition";
    }
    // Reached by a value outside the enumeration, which is possible because the batch code casts
    // the status from a number the device wrote.
    return "unknown";
}

}  // namespace vantorel::simulation
