#pragma once

#include "simulation/optimized_cpu/OptimizedCpuStaticSceneFingerprint.h"
#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstdint>
#include <optional>

// Outside the supported interface: lets lifecycle checks inspect a sandbox's
// static scene and run its own restart routine. It changes nothing else.
namespace vantorel::experimental::static_scene_test {

struct PhysicsSandboxStaticSceneTestAccess {
    // The optimized backend's fingerprint of the static scene; none unless
    // the sandbox is loaded and its session runs with a cache of the map.
    static std::optional<OptimizedCpuStaticSceneFingerprint> CaptureStaticSceneFingerprint(
        const PhysicsSandbox& sandbox) noexcept;
    static PhysicsSandboxResult<PhysicsSandboxStateView> RestartAtRaceTick(PhysicsSandbox& sandbox,
                                                                           std::uint64_t raceTick) noexcept;
};

}  // namespace vantorel::experimental::static_scene_test
