/*
 * Merges the request's base script into the given inputs on the search tick grid, then converts
 * the steering of the merged list.
 */
#include "search/driver/ApplyBaseInputScript.h"

#include "search/run/SearchSandboxOptions.h"

#include <stdexcept>
#include <utility>

namespace quenwick {

InputEventList ApplyBaseInputScript(const SearchRequest& request, const InputEventList& inputs)
{
    DebuggerInputMergeResult merged = MergeDebuggerInputScript(inputs, request.baseScriptEvents, kSearchTickMs);
    if (merged.error) {
        throw std::invalid_argument(*merged.error);
    }
    ConvertSteeringToAnalog(merged.events);
    // A member of a local is not moved implicitly, so a plain return would copy the list.
    return std::move(merged.events);
}

}  // namespace quenwick
