#pragma once

#include "search/records/SearchRequest.h"

#include "vantorel/experimental/PhysicsSandboxCudaSearchConfiguration.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenwick {

// What a loaded run on the GPU backend hands the device: the pipeline
// (nothing when it converts to no modifier) and the target (nothing when the
// target has no GPU form, and the run then stays on the CPU).
struct CudaSearchPreparation {
    std::optional<std::vector<vantorel::experimental::PhysicsSandboxCudaModifier>> modifiers;
    std::optional<vantorel::experimental::PhysicsSandboxCudaEvaluator> evaluator;
};

// Only the brute-force search, named by its own id, runs on the GPU; the
// target is named by its registration's id. Throws std::invalid_argument.
CudaSearchPreparation PrepareCudaSearch(const SearchRequest& request, const std::string& targetRegistrationId);

bool HasCudaEvaluatorForm(const std::string& targetId);

enum class BruteForceLoop { Cpu, Gpu };

// The GPU loop when the sandbox runs on the GPU and the target has a GPU
// form; that loop needs modifiers and a batch size or calibration, else
// std::invalid_argument "CUDA search configuration is unavailable".
BruteForceLoop ChooseBruteForceLoop(bool sandboxOnCuda, const CudaSearchPreparation& preparation,
                                    std::uint32_t batchSize, bool calibrationEnabled);

}  // namespace quenwick
