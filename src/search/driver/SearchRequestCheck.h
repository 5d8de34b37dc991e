#pragma once

#include "search/records/SearchRequest.h"
#include "search/registry/SearchRegistration.h"

namespace quenwick {

// A request that passed every check, ready to run.
struct CheckedSearchRequest {
    // The request with each pass's times lowered to fit the horizon.
    SearchRequest request;
    const SearchAlgorithmRegistration* algorithm = nullptr;
    const EvaluationTargetRegistration* target = nullptr;
};

// Checks a request against the registries and the target's plan before any
// file is touched; a request that cannot run throws std::invalid_argument.
CheckedSearchRequest CheckSearchRequest(const SearchRequest& request);

}  // namespace quenwick
