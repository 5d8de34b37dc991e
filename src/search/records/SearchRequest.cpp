/*
 * Fills a run request from two paths, taking the algorithm, a single modifier pass and the
 * evaluation target from the registry defaults.
 */
#include "search/records/SearchRequest.h"

#include "search/registry/SearchRegistries.h"

#include <utility>

namespace quenwick {

SearchRequest::SearchRequest(std::string packs, std::string replay)
    : packsDirectory(std::move(packs)),
      replayPath(std::move(replay)),
      searchAlgorithm(DefaultSearchAlgorithmSelection()),
      modifierPasses(DefaultModifierPipeline()),
      evaluationTarget(DefaultEvaluationTargetSelection())
{
}

}  // namespace quenwick
