#pragma once

#include "search/records/SearchRequest.h"
#include "search/records/SearchResult.h"
#include "search/records/SearchRunControl.h"
#include "search/registry/SearchRegistration.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/ValidationTypes.h"

#include <cstdint>
#include <vector>

namespace quenwick {

// Runs the request's algorithm on a sandbox already loaded from the bytes:
// builds the algorithm, the mutation pipeline and the target from the
// request, relays live updates with the timelines of the baseline and the
// improvements, and samples the best run's timeline at the end. Every pass
// of the request is registered (the caller checked the request). The run
// control may be null.
SearchResult RunLoadedSearch(const SearchRequest& request, const std::vector<std::uint8_t>& scenarioBytes,
                             const vantorel::ReplayIdentity& identity, vantorel::experimental::PhysicsSandbox& sandbox,
                             const SearchAlgorithmRegistration& algorithmRegistration,
                             const EvaluationTargetRegistration& targetRegistration, const SearchRunControl* control);

}  // namespace quenwick
