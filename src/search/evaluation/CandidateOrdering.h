#pragma once

#include "search/evaluation/IterationEvaluator.h"

#include <cstdint>
#include <optional>

namespace quenwick {

// Whether a candidate's score replaces the best one: there is no best yet,
// the target ranks the candidate strictly better, or the two scores are
// exactly equal and the candidate has fewer input events. Targets never see
// the tie-break.
inline bool ImprovesOnBest(const IterationEvaluator& evaluator, const IterationScore& candidate,
                           std::uint64_t candidateInputCount, const std::optional<IterationScore>& best,
                           std::uint64_t bestInputCount)
{
    if (!best || evaluator.IsBetter(candidate, *best)) {
        return true;
    }
    return candidate.score == best->score && candidateInputCount < bestInputCount;
}

}  // namespace quenwick
