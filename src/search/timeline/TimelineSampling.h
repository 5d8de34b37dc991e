#pragma once

#include "inputs/events/InputEventList.h"
#include "search/records/SearchRequest.h"
#include "search/records/SearchRunControl.h"
#include "search/records/SearchTimelineSample.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/ValidationTypes.h"

#include <cstdint>
#include <vector>

// Turning an input list into the run the viewer shows: one sample per tick.
namespace quenwick {

// A sandbox kept for sampling runs: every sampling starts from the state
// captured when it was opened, so timelines never depend on each other.
struct TimelineSamplingSandbox {
    vantorel::experimental::PhysicsSandbox sandbox;
    vantorel::experimental::PhysicsSandboxState initialState;
    std::uint64_t horizonTicks = 0;
};

// Loads the scenario afresh on the request's backend.
TimelineSamplingSandbox OpenTimelineSamplingSandbox(const SearchRequest& request,
                                                    const std::vector<std::uint8_t>& scenarioBytes,
                                                    const vantorel::ReplayIdentity& identity);

// A clone of a loaded optimized-CPU sandbox, starting where it stands.
TimelineSamplingSandbox CloneTimelineSamplingSandbox(const vantorel::experimental::PhysicsSandbox& loaded,
                                                     std::uint32_t simulationHorizonMs);

// The run of the inputs from the sandbox's initial state, tick by tick, to
// the first tick whose race is completed or to the horizon. With progress
// reported, SamplingBestRun goes out at the start, every 128 ticks and at
// the horizon. The run control may be null.
SearchTimeline SampleRunTimeline(TimelineSamplingSandbox& sampling, const InputEventList& inputs,
                                 const SearchRunControl* control, bool reportProgress);

SearchTimelineSample TimelineSampleOf(const StateView& view);

}  // namespace quenwick
