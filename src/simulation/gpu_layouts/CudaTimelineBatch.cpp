#include "simulation/gpu_layouts/CudaTimelineBatch.h"

#include <limits>

namespace vantorel::simulation {

namespace cuda_timeline_batch_detail {

constexpr u64 TickCapacity = 100000000;
constexpr u64 ObservationCapacity = 10000000;

// The request rules every device run applies before it touches the device.
CudaTimelineBatchResult CheckRequest(const void* deviceScene, const void* deviceStaticConfiguration,
                                     std::span<const CudaCandidateTimelineInput> candidates)
{
    CudaTimelineBatchResult result;
    if (deviceScene == nullptr || deviceStaticConfiguration == nullptr || candidates.empty() ||
        candidates.size() > std::numeric_limits<u32>::max()) {
        result.diagnostic = "invalid CUDA timeline batch";
        return result;
    }
    u64 ticks = 0;
    u64 observed = 0;
    for (const CudaCandidateTimelineInput& candidate : candidates) {
        ticks += candidate.ticks.size();
        for (const CudaControlTick& tick : candidate.ticks) {
            observed += tick.observe != 0;
        }
    }
    if (ticks > TickCapacity) {
        result.status = CudaTimelineStatus::CapacityExceeded;
        result.diagnostic = "CUDA timeline tick capacity exceeded";
        return result;
    }
    if (observed > ObservationCapacity) {
        result.status = CudaTimelineStatus::CapacityExceeded;
        result.diagnostic = "CUDA observation capacity exceeded";
        return result;
    }
    result.status = CudaTimelineStatus::Success;
    return result;
}

}  // namespace cuda_timeline_batch_detail

const char* CudaTimelineStatusName(CudaTimelineStatus status) noexcept
{
    switch (status) {
    case CudaTimelineStatus::Success: return "success";
    case CudaTimelineStatus::InvalidArgument: return "invalid_argument";
    case CudaTimelineStatus::SchemaMismatch: return "schema_mismatch";
    case CudaTimelineStatus::CapacityExceeded: return "capacity_exceeded";
    case CudaTimelineStatus::Cancelled: return "cancelled";
    case CudaTimelineStatus::DeviceFailure: return "device_failure";
    case CudaTimelineStatus::UnsupportedPhysicsTransition: return "unsupported_physics_transition";
    }
    return "unknown";
}

CudaTimelineBatchResult ExecuteCudaTimelineBatch(const void* deviceScene, const void* deviceStaticConfiguration,
                                                 std::span<const CudaCandidateTimelineInput> candidates,
                                                 bool cancelled) noexcept
{
    static_cast<void>(cancelled);
    CudaTimelineBatchResult result;
    try {
#if VANTOREL_WITH_CUDA
        result = cuda_timeline_batch_detail::CheckRequest(deviceScene, deviceStaticConfiguration, candidates);
        if (result.status != CudaTimelineStatus::Success) {
            return result;
        }
        // The timeline kernels come with the device execution; until then
        // the launch is the step that fails.
        result.status = CudaTimelineStatus::DeviceFailure;
        result.diagnostic = "CUDA timeline launch failed: the timeline kernels are not part of this build";
#else
        static_cast<void>(deviceScene);
        static_cast<void>(deviceStaticConfiguration);
        static_cast<void>(candidates);
        result.status = CudaTimelineStatus::DeviceFailure;
        result.diagnostic = "CUDA timeline execution unavailable in a CPU-only build";
#endif
    } catch (...) {
        // Only the diagnostic text can throw; the status stands.
        result.diagnostic.clear();
    }
    return result;
}

}  // namespace vantorel::simulation
