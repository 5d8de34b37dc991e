/*
 * Checks how a request is prepared for the GPU and which brute-force loop follows from it.
 * PrepareCudaSearch converts the modifier passes and the target, and either result may be empty;
 * ChooseBruteForceLoop then weighs them with the batch size and the calibration flag. A missing
 * evaluator falls back to the CPU loop, whereas missing modifiers throw, so the two cases must
 * stay distinct.
 */
#include "search/gpu/PrepareCudaSearch.h"

#include "search/mutators/RandomSteeringMutator.h"
#include "search/targets/CustomVolumeEntryTarget.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>

namespace prepare_cuda_search_test {

using namespace quenwick;

SearchRequest GpuRequest()
{
    SearchRequest request("packs", "run.Replay.Gbx");
    request.backend = SearchBackend::Cuda;
    request.searchAlgorithm.id = "basic-brute-force";
    request.modifierPasses = {{"random-steering", RandomSteeringMutator::DefaultSettings()}};
    request.evaluationTarget = {"finish", {}};
    return request;
}

// Answers the exception's text, or a fixed phrase when nothing is thrown, so a missing refusal
// shows up as a string mismatch. Other exception types pass through to the test framework.
std::string Refusal(const SearchRequest& request, const std::string& target)
{
    try {
        PrepareCudaSearch(request, target);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "no exception";
}

TEST(PrepareCudaSearch, TheTargetIsNamedByItsRegistrationAndThePipelineConverts)
{
    // The request may spell the target by an alias; its registration's id counts.
    const CudaSearchPreparation preparation = PrepareCudaSearch(GpuRequest(), "precise-finish-time");
    ASSERT_TRUE(preparation.modifiers.has_value());
    EXPECT_EQ(preparation.modifiers->size(), 1u);
    ASSERT_TRUE(preparation.evaluator.has_value());
    // The position of the variant alternative chosen for this target, counted from zero; inserting
    // an alternative ahead of it changes this number.
    EXPECT_EQ(preparation.evaluator->index(), 5u);
    EXPECT_EQ(ChooseBruteForceLoop(true, preparation, 256, false), BruteForceLoop::Gpu);
    // With the first argument false the CPU loop is chosen even though the whole request
    // converted.
    EXPECT_EQ(ChooseBruteForceLoop(false, preparation, 256, false), BruteForceLoop::Cpu);
}

TEST(PrepareCudaSearch, OnlyTheBruteForceSearchByItsOwnIdRunsOnTheGpu)
{
    SearchRequest alias = GpuRequest();
    // Unlike the target, the algorithm is compared by the id as the request spells it, so an alias
    // is refused.
    alias.searchAlgorithm.id = "serial-brute-force";
    EXPECT_EQ(Refusal(alias, "precise-finish-time"), "CUDA does not support search algorithm: serial-brute-force");
}

// The custom volume has no GPU form: the run keeps the CPU loop instead of failing.
TEST(PrepareCudaSearch, ATargetWithoutAGpuFormKeepsTheCpuLoop)
{
    SearchRequest request = GpuRequest();
    request.evaluationTarget = {"custom-volume-entry-time", CustomVolumeEntryEvaluator::DefaultSettings()};
    const CudaSearchPreparation preparation = PrepareCudaSearch(request, "custom-volume-entry-time");
    EXPECT_FALSE(preparation.evaluator.has_value());
    EXPECT_EQ(ChooseBruteForceLoop(true, preparation, 256, false), BruteForceLoop::Cpu);
}

TEST(PrepareCudaSearch, TheGpuLoopNeedsModifiersAndABatchSize)
{
    SearchRequest request = GpuRequest();
    request.modifierPasses.clear();
    const CudaSearchPreparation empty = PrepareCudaSearch(request, "precise-finish-time");
    EXPECT_FALSE(empty.modifiers.has_value());
    const CudaSearchPreparation full = PrepareCudaSearch(GpuRequest(), "precise-finish-time");
    // Each case breaks one condition: the first has a usable batch size but no modifiers, the
    // second has modifiers but a batch size of 0.
    for (const auto& [preparation, batchSize, calibration] :
         {std::tuple{empty, 256u, false}, std::tuple{full, 0u, false}}) {
        try {
            ChooseBruteForceLoop(true, preparation, batchSize, calibration);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "CUDA search configuration is unavailable");
        }
    }
    // The preparation and zero batch size that just threw are accepted once calibration is on.
    EXPECT_EQ(ChooseBruteForceLoop(true, full, 0, true), BruteForceLoop::Gpu);
}

}  // namespace prepare_cuda_search_test
