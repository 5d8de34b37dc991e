#pragma once

#include "vantorel/result/DiscriminatedResult.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace quenwick {

// The one way the search takes a library result: its value, or a
// std::runtime_error reading "<step> failed", with ": <diagnostic>" when the
// library says why. Both error records of the library (the validation
// error and the sandbox error) carry their text as `diagnostic`.
template <typename T, typename E>
T UnwrapSearchStep(vantorel::DiscriminatedResult<T, E>&& result, std::string_view step)
{
    if (result) {
        return std::move(result).Value();
    }
    std::string text(step);
    text += " failed";
    const std::string& diagnostic = result.Error().diagnostic;
    if (!diagnostic.empty()) {
        text += ": ";
        text += diagnostic;
    }
    throw std::runtime_error(text);
}

}  // namespace quenwick
