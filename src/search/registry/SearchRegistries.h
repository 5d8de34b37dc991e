#pragma once

#include "search/records/SearchComponentConfiguration.h"
#include "search/registry/SearchRegistration.h"

#include <string_view>
#include <vector>

// The fixed lists of components built into the program, in the order of
// presentation; the first entry of each is the default selection. Built
// once, on first use from any thread, and read-only afterwards.
namespace quenwick {

const std::vector<SearchAlgorithmRegistration>& SearchAlgorithmRegistry();
const std::vector<InputMutatorRegistration>& InputMutatorRegistry();
const std::vector<EvaluationTargetRegistration>& EvaluationTargetRegistry();

// The first entry whose id or one of whose aliases equals the identifier
// exactly (case-sensitive); null when none does.
const SearchAlgorithmRegistration* FindSearchAlgorithm(std::string_view id);
const InputMutatorRegistration* FindInputMutator(std::string_view id);
const EvaluationTargetRegistration* FindEvaluationTarget(std::string_view id);

SearchComponentConfiguration DefaultSearchAlgorithmSelection();
// One pass: the first mutator with its defaults.
std::vector<SearchComponentConfiguration> DefaultModifierPipeline();
SearchComponentConfiguration DefaultEvaluationTargetSelection();

}  // namespace quenwick
