/*
 * Converts a search request into what the GPU needs and decides which loop runs it.
 * PrepareCudaSearch leaves a part of its result empty when there is nothing to convert, and
 * ChooseBruteForceLoop reads those gaps: no evaluator means the CPU, while no modifiers on the GPU
 * path is an error. The preparation therefore has to come first.
 */
#include "search/gpu/PrepareCudaSearch.h"

#include "search/gpu/CudaSearchConfiguration.h"

#include <stdexcept>

namespace quenwick {

namespace prepare_cuda_search_detail {

// The GPU path runs on the fixed search tick.
constexpr std::uint32_t CudaTickMs = 10;

}  // namespace prepare_cuda_search_detail

// Every id other than this one counts as having a GPU form, including an unknown one, which then
// goes on to BuildCudaEvaluatorTarget.
bool HasCudaEvaluatorForm(const std::string& targetId)
{
    return targetId != "custom-volume-entry-time";
}

CudaSearchPreparation PrepareCudaSearch(const SearchRequest& request, const std::string& targetRegistrationId)
{
    using prepare_cuda_search_detail::CudaTickMs;
    if (request.searchAlgorithm.id != "basic-brute-force") {
        throw std::invalid_argument("CUDA does not support search algorithm: " + request.searchAlgorithm.id);
    }
    CudaSearchPreparation preparation;
    auto modifiers = BuildCudaModifierConfigurations(request.modifierPasses, CudaTickMs);
    // An empty list is stored as no value, since ChooseBruteForceLoop tests only whether the
    // optional is set.
    if (!modifiers.empty()) {
        preparation.modifiers = std::move(modifiers);
    }
    if (HasCudaEvaluatorForm(targetRegistrationId)) {
        preparation.evaluator =
            BuildCudaEvaluatorTarget({targetRegistrationId, request.evaluationTarget.settings}, CudaTickMs);
    }
    return preparation;
}

BruteForceLoop ChooseBruteForceLoop(bool sandboxOnCuda, const CudaSearchPreparation& preparation,
                                    std::uint32_t batchSize, bool calibrationEnabled)
{
    // Tested before the configuration, so a CPU run never fails over missing modifiers or a batch
    // size of 0. On the GPU, size 0 passes only with calibration enabled.
    if (!sandboxOnCuda || !preparation.evaluator) {
        return BruteForceLoop::Cpu;
    }
    if (!preparation.modifiers || (batchSize == 0 && !calibrationEnabled)) {
        throw std::invalid_argument("CUDA search configuration is unavailable");
    }
    return BruteForceLoop::Gpu;
}

}  // namespace quenwick
