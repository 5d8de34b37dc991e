#pragma once

#include "engine/physics/world/CHmsItem.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

class CSceneVehicleCar;

// Per-run state of the compiled vehicle forces. A tick may take the compiled
// path only on the native math path, with the car's own enabled force
// callback and its physics updates on. No compiled force model is built
// yet, so every tick declines it and the car's forces run on the reference
// computation, which gives the same bits.
class OptimizedCpuVehicleForceContext {
public:
    void Reset() noexcept { compiledThisTick_ = false; }
    void BeginTick(const CSceneVehicleCar& car, vantorel::simulation::OptimizedCpuBinary32MathPath path,
                   const CHmsItem::CCallback* computeForces) noexcept;
    bool CompiledThisTick() const noexcept { return compiledThisTick_; }

private:
    bool compiledThisTick_ = false;
};
