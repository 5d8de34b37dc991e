#pragma once

#include "vantorel/simulation/SimulationBackend.h"

#include <cstdint>

namespace quenwick {

// Where a search simulates its candidates. The application stores and
// offers the choice as "reference", "optimized-cpu", "multi-threaded-cpu"
// and "cuda".
enum class SearchBackend : std::uint8_t {
    Reference = 0,
    OptimizedCpu = 1,
    MultiThreadedCpu = 2,
    Cuda = 3,
};

// The library backend of the search's sandboxes: the multi-threaded search
// runs clones, which only the optimized CPU backend makes. Unknown values
// run on the reference path.
constexpr vantorel::SimulationBackend SandboxBackendFor(SearchBackend backend) noexcept
{
    switch (backend) {
    case SearchBackend::OptimizedCpu:
    case SearchBackend::MultiThreadedCpu:
        return vantorel::SimulationBackend::OptimizedCpu;
    case SearchBackend::Cuda:
        return vantorel::SimulationBackend::Cuda;
    case SearchBackend::Reference:
        break;
    }
    return vantorel::SimulationBackend::Reference;
}

}  // namespace quenwick
