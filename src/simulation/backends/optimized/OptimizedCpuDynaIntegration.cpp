#include "simulation/backends/optimized/OptimizedCpuDynaIntegration.h"

#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/DynaReplacementMerge.h"
#include "engine/physics/dynamics/DynaStateIntegration.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

#include <optional>

namespace optimized_cpu_dyna_integration_detail {

using State = CHmsDyna::CHmsStateDyna;

// The processor's root, which on the native ticks gives GmMath::Sqrt's bits.
// A function object, not a function: the shared steps then inline it instead
// of calling through a pointer and spilling their registers around the call.
struct NativeSquareRoot {
    float operator()(float value) const { return vantorel::simulation::OptimizedCpuBinary32SqrtX86Sse2(value); }
};

// The shared step from the current state onto itself, with the native root.
inline void IntegrateWithNativeRoot(CHmsDyna::EDynamicType type, const CHmsDynaParams& params,
                                    const std::optional<float>& angularSpeedLimit, State& s, float dt)
{
    const State source = s;
    hms_dyna_integration::IntegrateDynaState(type, params, angularSpeedLimit.has_value(),
                                             angularSpeedLimit.value_or(0.0f), source, s, dt, NativeSquareRoot{});
}

}  // namespace optimized_cpu_dyna_integration_detail

void DoPreCollisionDynamicOptimizedCpuNativeBinary32(CHmsDyna& dyna, float dt)
{
    dyna.DoPreCollisionDynamicWith(dt, optimized_cpu_dyna_integration_detail::IntegrateWithNativeRoot);
}

void DoPostCollisionDynamicOptimizedCpuNativeBinary32(CHmsDyna& dyna)
{
    dyna.ApplyReplacement(hms_dyna_replacement_merge::MergedReplacement(
        dyna.PendingCollisionReplacements(), optimized_cpu_dyna_integration_detail::NativeSquareRoot{}));
}
