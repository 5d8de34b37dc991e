#pragma once

#include <utility>

namespace vantorel {

// The guard of a door that promises not to throw: the body's answer, or the
// fallback's failure answer when anything at all escapes the body. The
// fallback builds a failure record and must not throw itself.
template <class Body, class Fallback>
auto NeverThrowing(Body&& body, Fallback&& fallback) noexcept -> decltype(std::forward<Body>(body)())
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {  // the door: any escape becomes the failure answer
        return std::forward<Fallback>(fallback)();
    }
}

// The same where the value-initialised answer (false, null, an empty record)
// is the failure.
template <class Body>
auto NeverThrowing(Body&& body) noexcept -> decltype(std::forward<Body>(body)())
{
    using Answer = decltype(std::forward<Body>(body)());
    return NeverThrowing(std::forward<Body>(body), [] { return Answer{}; });
}

}  // namespace vantorel
