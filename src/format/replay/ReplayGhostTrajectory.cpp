/*
 * Checks a sample period and its positions together, and hands them to the output only once all
 * checks have passed.
 */
#include "format/replay/ReplayGhostTrajectory.h"

#include "engine/core/math/FiniteValues.h"

#include <algorithm>
#include <utility>

namespace DodoFormat {

ReplayGhostTrajectoryCreateResult ReplayGhostTrajectory::Create(u32 samplePeriodMs, std::vector<GmVec3> positions,
                                                                ReplayGhostTrajectory* output)
{
    constexpr u32 MaxTimeMs = 0x7FFFFFFFu;
    if (output == nullptr) {
        return ReplayGhostTrajectoryCreateResult::MissingOutput;
    }
    if (!positions.empty()) {
        if (samplePeriodMs == 0 || samplePeriodMs > MaxTimeMs) {
            return ReplayGhostTrajectoryCreateResult::InvalidSamplePeriod;
        }
        // The last sample lies at (count - 1) * period, and dividing the limit avoids overflow in
        // that product. A period of 100 allows 21474837 samples, the last at 2147483600 ms. The
        // subtraction relies on the list not being empty.
        if (positions.size() - 1 > MaxTimeMs / samplePeriodMs) {
            return ReplayGhostTrajectoryCreateResult::TooManySamples;
        }
        if (!std::all_of(positions.begin(), positions.end(),
                         [](const GmVec3& position) { return FiniteValues::IsFinite(position); })) {
            return ReplayGhostTrajectoryCreateResult::NonFinitePosition;
        }
    }
    output->samplePeriodMs_ = samplePeriodMs;
    output->positions_ = std::move(positions);
    return ReplayGhostTrajectoryCreateResult::Success;
}

}  // namespace DodoFormat
