#pragma once

#include "inputs/script/DebuggerInputScript.h"
#include "search/condition/ConditionProgram.h"
#include "search/records/SearchBackend.h"
#include "search/records/SearchComponentConfiguration.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenwick {

// The parameters of one search run, as the application fills them.
struct SearchRequest {
    // Every other field at its default; the three components are the first
    // entries of their registries.
    SearchRequest(std::string packs, std::string replay);

    // UTF-8 paths; the replay's path also names the run's scenario.
    std::string packsDirectory;
    std::string replayPath;
    SearchBackend backend = SearchBackend::Reference;
    // CPU workers of a multi-threaded run (1 to 256), samples per batch of a
    // GPU run, 1 otherwise.
    std::uint32_t concurrency = 1;
    // GPU runs: choose the batch size by calibration instead of concurrency.
    bool cudaCalibrationEnabled = false;
    SearchComponentConfiguration searchAlgorithm;
    // Applied in list order.
    std::vector<SearchComponentConfiguration> modifierPasses;
    SearchComponentConfiguration evaluationTarget;
    // The base input script as parsed, in file order.
    std::vector<DebuggerInputScriptEvent> baseScriptEvents;
    // GPU runs: build the kernel specialised for the loaded session.
    bool cudaSessionSpecializationEnabled = true;
    // The length of every simulated run: a multiple of 10 from 10 to 2147481040.
    std::uint32_t simulationHorizonMs = 6000;
    // Empty when the condition script has no line.
    std::optional<ConditionProgram> conditionProgram;
};

}  // namespace quenwick
