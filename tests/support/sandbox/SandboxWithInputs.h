#pragma once

#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstdint>

namespace sandboxtest {

// A canonical Reference sandbox as a load leaves it at race tick 0 with
// these inputs and their control plan, but without a simulation behind it:
// enough for the operations on inputs and plan.
vantorel::experimental::PhysicsSandbox SandboxWithInputs(vantorel::experimental::PhysicsSandboxInputEvents events,
                                                         std::uint32_t horizonMs);

}  // namespace sandboxtest
