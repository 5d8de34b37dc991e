#pragma once

#include "search/records/SearchRequest.h"
#include "search/records/SearchResult.h"
#include "search/records/SearchRunControl.h"
#include "search/registry/SearchRegistration.h"

namespace quenwick {

inline constexpr std::uint32_t kMaximumCpuWorkers = 256;

// The brute-force search on `concurrency` worker threads, each running a
// loaded search on its own clone of one shared optimized-CPU sandbox over
// its share of the iteration indices. The calling thread merges their
// statistics and bests, at most every 100 ms, into the caller's callbacks,
// and at the end picks the best of their results. Reached through RunSearch,
// which checked the request; the run control may be null.
SearchResult RunMultiThreadedCpuSearch(const SearchRequest& request,
                                       const SearchAlgorithmRegistration& algorithmRegistration,
                                       const EvaluationTargetRegistration& targetRegistration,
                                       const SearchRunControl* control);

}  // namespace quenwick
