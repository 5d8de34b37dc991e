#pragma once

#include <exception>

namespace quenwick {

// Ends a run that the run control cancelled, or whose start-up the user
// aborted; every layer lets it through unchanged.
class SearchCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "search cancelled"; }
};

}  // namespace quenwick
