#include "simulation/runtime/world/ReplayPhysicsStepTable.h"

#include "engine/physics/world/CHmsZoneDynamic.h"

#include <array>

namespace replay_physics_step_table_detail {

void ReferenceStep(CHmsZoneDynamic& zone, const ReplayPhysicsStepInputs& /*inputs*/)
{
    zone.PhysicsStep2();
}

// The optimized CPU backend's ticks take their entries here. Until it is
// built, each optimized path runs the reference tick, whose bits they must
// match anyway.
constexpr std::array<ReplayPhysicsStepFunction, ReplayPhysicsStepPathCount> Steps{
    ReferenceStep,  // Reference
    ReferenceStep,  // OptimizedCpu
    ReferenceStep,  // OptimizedCpuCached
    ReferenceStep,  // OptimizedCpuNativeBinary32
    ReferenceStep,  // OptimizedCpuNativeBinary32Cached
};

}  // namespace replay_physics_step_table_detail

ReplayPhysicsStepFunction ReplayPhysicsStepFor(ReplayPhysicsStepPath path)
{
    const auto index = static_cast<u32>(path);
    return index < ReplayPhysicsStepPathCount ? replay_physics_step_table_detail::Steps[index]
                                              : replay_physics_step_table_detail::ReferenceStep;
}
