#include "search/driver/RunSearch.h"

#include "search/SearchGame.h"

#include <gtest/gtest.h>

#include <iostream>

namespace quenwick::test {
namespace {

TEST(RunSearch, Smoke)
{
    SearchRequest request = GameRequest();
    SearchRunControl control;
    control.maximumIterations = 20;
    const SearchResult result = RunSearch(request, &control);
    std::cout << result.score.description << " it " << result.iterationCount << " impr " << result.improvementCount
              << " evals " << result.evaluationCount << " timeline " << result.timeline.size() << " elapsed "
              << result.elapsedNs / 1000000 << " ms first " << (result.iterationIndex ? *result.iterationIndex : 999) << "\n";
}

}  // namespace
}  // namespace quenwick::test
