#pragma once

#include "inputs/events/InputEventList.h"
#include "search/records/SearchRequest.h"

namespace quenwick {

// The scenario's inputs with the request's base script merged in from the
// race start on (even an empty script replaces the scenario's own driving)
// and digital steering folded into analog steering. A script line that
// cannot be placed throws std::invalid_argument with the merge's text.
InputEventList ApplyBaseInputScript(const SearchRequest& request, const InputEventList& inputs);

}  // namespace quenwick
