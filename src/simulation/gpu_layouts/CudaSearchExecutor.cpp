/*
 * Answers calls to the search executor without running a search: creation yields nothing, and
 * batch requests come back as failed results. The build switch selects the texts and the status
 * once, and the methods share them through two helpers, one writing diagnostics and one filling a
 * failed result. No call changes the executor, so the order of calls has no effect on the answers.
 */
#include "simulation/gpu_layouts/CudaSearchExecutor.h"

#include <utility>

namespace vantorel::simulation {

namespace cuda_search_executor_detail {

#if VANTOREL_WITH_CUDA
// The device kernels come with the GPU execution; until they are linked no
// executor can be built, and an executor without them is an empty one.
constexpr const char* CreateFailure = "CUDA search executor could not be built: its device kernels are not part of this build";
constexpr const char* EmptyExecutor = "CUDA search executor is invalid";
constexpr CudaSearchStatus EmptyStatus = CudaSearchStatus::InvalidArgument;
#else
constexpr const char* CreateFailure = "CUDA search is unavailable in a CPU-only build";
constexpr const char* EmptyExecutor = CreateFailure;
// A CPU-only build reports a device failure here, where a CUDA build reports an invalid argument,
// so callers can see different codes for the same call.
constexpr CudaSearchStatus EmptyStatus = CudaSearchStatus::DeviceFailure;
#endif

void Describe(std::string* diagnostic, const char* text) noexcept
{
    if (diagnostic == nullptr) {
        return;
    }
    // The assignment may allocate and throw, which would terminate the program inside a noexcept
    // function. On failure the text is emptied, so an empty diagnostic doesn't mean success.
    try {
        *diagnostic = text;
    } catch (...) {
        diagnostic->clear();
    }
}

// Echoes the requested range so the caller can match the result to its request. For id 4096 and
// count 256 both come back unchanged, while evaluatedCandidateCount stays 0 and best.valid stays
// false.
CudaSearchBatchExecution Unavailable(u64 firstCandidateId, u32 candidateCount) noexcept
{
    CudaSearchBatchExecution execution;
    execution.status = EmptyStatus;
    execution.firstCandidateId = firstCandidateId;
    execution.candidateCount = candidateCount;
    Describe(&execution.diagnostic, EmptyExecutor);
    return execution;
}

}  // namespace cuda_search_executor_detail

// Empty: the device side belongs to the GPU execution, and no executor of
// this build holds one.
struct CudaSearchExecutor::Impl {};

// These are defaulted here, after Impl is defined, because unique_ptr needs the complete type to
// delete it.
CudaSearchExecutor::CudaSearchExecutor() noexcept = default;
CudaSearchExecutor::CudaSearchExecutor(CudaSearchExecutor&& other) noexcept = default;
CudaSearchExecutor& CudaSearchExecutor::operator=(CudaSearchExecutor&& other) noexcept = default;
CudaSearchExecutor::~CudaSearchExecutor() = default;

std::optional<CudaSearchExecutor> CudaSearchExecutor::Create(const CudaSearchExecutorConfiguration& configuration,
                                                             std::string* diagnostic) noexcept
{
    static_cast<void>(configuration);
    cuda_search_executor_detail::Describe(diagnostic, cuda_search_executor_detail::CreateFailure);
    return std::nullopt;
}

bool CudaSearchExecutor::ReserveBatchCapacity(u32 candidateCount, std::string* diagnostic) noexcept
{
    static_cast<void>(candidateCount);
    cuda_search_executor_detail::Describe(diagnostic, cuda_search_executor_detail::EmptyExecutor);
    return false;
}

CudaSearchBatchExecution CudaSearchExecutor::EvaluateBaseline() noexcept
{
    // The probe passed on is an empty std::function. Calling it would throw, so it must be tested
    // before any call.
    return EvaluateBaseline(CancellationProbe{});
}

CudaSearchBatchExecution CudaSearchExecutor::EvaluateBaseline(const CancellationProbe& probe) noexcept
{
    static_cast<void>(probe);
    return cuda_search_executor_detail::Unavailable(0, 0);
}

CudaSearchBatchExecution CudaSearchExecutor::RunBatch(u64 firstCandidateId, u32 candidateCount, bool cancelled) noexcept
{
    static_cast<void>(cancelled);
    return cuda_search_executor_detail::Unavailable(firstCandidateId, candidateCount);
}

CudaSearchBatchExecution CudaSearchExecutor::RunBatch(u64 firstCandidateId, u32 candidateCount,
                                                      const CancellationProbe& probe) noexcept
{
    static_cast<void>(probe);
    // The probe is not called; false stands in for its answer.
    return RunBatch(firstCandidateId, candidateCount, false);
}

bool CudaSearchExecutor::UpdateConditionTimes(double lastImprovementTimeSeconds, double lastRestartTimeSeconds) noexcept
{
    static_cast<void>(lastImprovementTimeSeconds);
    static_cast<void>(lastRestartTimeSeconds);
    return false;
}

u32 CudaSearchExecutor::BatchCapacity() const noexcept
{
    // Agrees with ReserveBatchCapacity, which refuses even a request for 0 candidates.
    return 0;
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
    // Reached by a number outside the enumeration, such as 7 cast to the type.
    return "unknown";
}

}  // namespace vantorel::simulation
