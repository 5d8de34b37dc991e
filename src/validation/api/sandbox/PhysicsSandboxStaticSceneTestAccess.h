#pragma once

#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstdint>

// Outside the supported interface: lets lifecycle checks run a sandbox's
// own restart routine. It changes nothing else.
namespace vantorel::experimental::static_scene_test {

struct PhysicsSandboxStaticSceneTestAccess {
    static PhysicsSandboxResult<PhysicsSandboxStateView> RestartAtRaceTick(PhysicsSandbox& sandbox,
                                                                           std::uint64_t raceTick) noexcept;
};

}  // namespace vantorel::experimental::static_scene_test
