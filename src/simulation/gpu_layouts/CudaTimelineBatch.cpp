/*
 * Turns a timeline batch status into a fixed text for output.
 */
#include "simulation/gpu_layouts/CudaTimelineBatch.h"

namespace vantorel::simulation {

const char* CudaTimelineStatusName(CudaTimelineStatus status) noexcept
{
    // With no default label, compilers can warn when a new status lacks a case. A value such as 7
    // falls through to "unknown", so the result is never null.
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

}  // namespace vantorel::simulation
