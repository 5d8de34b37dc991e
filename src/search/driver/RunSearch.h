#pragma once

#include "search/records/SearchRequest.h"
#include "search/records/SearchResult.h"
#include "search/records/SearchRunControl.h"

namespace quenwick {

// The one way to run a search: checks the request, loads the scenario
// (or reuses a prepared sandbox when the control allows it) and runs the
// algorithm on it, or on CPU worker threads for the multi-threaded backend.
// Throws SearchCancelled, std::invalid_argument for a request that cannot
// run, and std::runtime_error "<step> failed: <diagnostic>" for a failed
// library step. The run control may be null.
SearchResult RunSearch(const SearchRequest& request, const SearchRunControl* control);

}  // namespace quenwick
