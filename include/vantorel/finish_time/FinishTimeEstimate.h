#pragma once

#include <cstdint>

namespace vantorel {

// The instant the car crossed the finish, bracketed in nanoseconds; the
// estimate is the upper bound.
struct FinishTimeEstimate {
    std::uint64_t lowerBoundNs = 0;
    std::uint64_t upperBoundNs = 0;
    std::uint64_t estimatedNs = 0;

    bool IsValid() const noexcept
    {
        return lowerBoundNs < upperBoundNs && upperBoundNs - lowerBoundNs == 1 && estimatedNs == upperBoundNs;
    }
};

}  // namespace vantorel
