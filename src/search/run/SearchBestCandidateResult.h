#pragma once

#include "search/records/SearchResult.h"
#include "search/run/SearchBestCandidate.h"

#include <cstdint>

namespace quenwick {

// A finished run's result: the best candidate, moved out, with the run's
// counters and its time since the start. The caller checks the candidate first.
SearchResult BestCandidateResult(SearchBestCandidate& best, const SearchRunTally& tally, std::int64_t nowNs);

}  // namespace quenwick
