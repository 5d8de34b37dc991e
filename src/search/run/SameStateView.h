#pragma once

#include "search/evaluation/IterationEvaluator.h"

namespace quenwick {

// Field by field; reals compare as numbers, so a NaN never matches, and
// optional fields match in presence and value.
bool SameStateView(const StateView& a, const StateView& b);

}  // namespace quenwick
