#pragma once

#include "vantorel/experimental/PhysicsSandboxError.h"
#include "vantorel/validation/ValidationError.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace quenwick::viewer {

// The library's own words after ours: "<context>: <diagnostic>", or the
// context alone when the library said nothing.
inline std::string StepFailureText(const std::string& context, const std::string& diagnostic)
{
    return diagnostic.empty() ? context : context + ": " + diagnostic;
}

// The value of a successful library step; a failed one throws
// std::runtime_error with the step's context and the library's diagnostic,
// then, in parentheses, the file or folder it was about when one is given
// (the library's diagnostics name none).
template <typename T, typename Error>
T UnwrapLibraryStep(vantorel::DiscriminatedResult<T, Error> result, const char* context,
                    const std::string& path = {})
{
    if (!result) {
        std::string text = StepFailureText(context, result.Error().diagnostic);
        if (!path.empty()) {
            text += " (" + path + ")";
        }
        throw std::runtime_error(text);
    }
    return std::move(result).Value();
}

// The diagnostic of a failed sandbox call as the viewer shows it.
inline std::string SandboxFailureText(const vantorel::experimental::PhysicsSandboxError& error)
{
    return error.diagnostic.empty() ? std::string("physics simulation failed") : error.diagnostic;
}

}  // namespace quenwick::viewer
