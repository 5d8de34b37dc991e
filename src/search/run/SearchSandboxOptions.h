#pragma once

#include "search/records/SearchBackend.h"

#include "vantorel/experimental/PhysicsSandboxOptions.h"

#include <cstdint>

namespace quenwick {

// Every sandbox of the search: 10 ms ticks after a 2600 ms pre-start, on the
// canonical timeline, to the run's horizon.
inline constexpr std::uint32_t kSearchTickMs = 10;
inline constexpr std::uint32_t kSearchPrestartMs = 2600;
// The longest horizon such a sandbox takes.
inline constexpr std::uint32_t kSearchMaximumHorizonMs =
    vantorel::experimental::PhysicsSandboxMaximumHorizonMs(kSearchPrestartMs, kSearchTickMs);

inline vantorel::experimental::PhysicsSandboxOptions SearchSandboxOptions(SearchBackend backend,
                                                                          std::uint32_t simulationHorizonMs,
                                                                          bool prepareCudaSearchSpecialization)
{
    vantorel::experimental::PhysicsSandboxOptions options;
    options.backend = SandboxBackendFor(backend);
    options.tickDurationMs = kSearchTickMs;
    options.prestartDurationMs = kSearchPrestartMs;
    options.timelineMode = vantorel::experimental::PhysicsSandboxTimelineMode::Canonical;
    options.simulationHorizonMs = simulationHorizonMs;
    options.prepareCudaSearchSpecialization = prepareCudaSearchSpecialization;
    return options;
}

}  // namespace quenwick
