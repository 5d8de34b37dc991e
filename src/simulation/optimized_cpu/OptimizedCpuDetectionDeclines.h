#pragma once

#include "engine/core/Types.h"

#include <array>
#include <cstddef>

namespace vantorel::simulation {

// Why a fast path of the optimized detection handed its work to the next
// slower one. Every decline gives the same contacts, so none is visible in
// a result: these counts are how a path that always declines is noticed.
enum class OptimizedCpuDetectionDecline : u8 {
    // The cache holds no data for the against-group's target group (not
    // covered, or its record storage changed): the uncached walk ran.
    GroupNotCovered = 0,
    // No candidate list for a moving node (no memory, no records): the full
    // walk of the group's static tree ran.
    NoTemporalCandidateSpan,
    // The static-group packet step did not take the against-group: the
    // native cached walk ran.
    StaticGroupPacket,
};

inline constexpr std::size_t OptimizedCpuDetectionDeclineCount = 3;

struct OptimizedCpuDetectionDeclineCounts {
    std::array<u64, OptimizedCpuDetectionDeclineCount> counts{};

    u64 operator[](OptimizedCpuDetectionDecline reason) const noexcept { return counts[static_cast<u8>(reason)]; }
    friend bool operator==(const OptimizedCpuDetectionDeclineCounts&,
                           const OptimizedCpuDetectionDeclineCounts&) = default;
};

// Per thread, like the sessions that step on it, so counting takes no lock.
inline thread_local OptimizedCpuDetectionDeclineCounts optimizedCpuDetectionDeclines;

inline void CountOptimizedCpuDetectionDecline(OptimizedCpuDetectionDecline reason) noexcept
{
    ++optimizedCpuDetectionDeclines.counts[static_cast<u8>(reason)];
}

// The calling thread's counts since its start or the last reset.
inline const OptimizedCpuDetectionDeclineCounts& OptimizedCpuDetectionDeclinesOnThisThread() noexcept
{
    return optimizedCpuDetectionDeclines;
}

inline void ResetOptimizedCpuDetectionDeclinesOnThisThread() noexcept
{
    optimizedCpuDetectionDeclines = {};
}

}  // namespace vantorel::simulation
