#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"

#include <vector>

namespace DodoFormat {

enum class ReplayGhostTrajectoryCreateResult : u32 {
    Success = 0,
    MissingOutput = 1,
    InvalidSamplePeriod = 2,
    TooManySamples = 3,
    NonFinitePosition = 4,
};

// The recorded car's position once per sample period, from time 0 on.
class ReplayGhostTrajectory {
public:
    ReplayGhostTrajectory() = default;

    // Sample times must stay within 31 bits and positions finite; an empty
    // trajectory takes any period. Assigns the output only on success.
    static ReplayGhostTrajectoryCreateResult Create(u32 samplePeriodMs, std::vector<GmVec3> positions,
                                                    ReplayGhostTrajectory* output);

    u32 SamplePeriodMs() const { return samplePeriodMs_; }
    const std::vector<GmVec3>& Positions() const { return positions_; }
    bool Empty() const { return positions_.empty(); }
    u64 SampleCount() const { return positions_.size(); }
    u64 SampleTimeMs(u64 index) const { return index * samplePeriodMs_; }
    // index < SampleCount().
    const GmVec3& PositionAt(u64 index) const { return positions_[index]; }

private:
    u32 samplePeriodMs_ = 0;
    std::vector<GmVec3> positions_;
};

// Sizes of a ghost's recorded sample block, as the validation report shows them.
struct ReplayGhostStateSize {
    u64 encodedGhostStateByteCount = 0;
    // 0 when there are no samples.
    u64 encodedGhostSampleByteCount = 0;

    friend bool operator==(const ReplayGhostStateSize&, const ReplayGhostStateSize&) = default;
};

}  // namespace DodoFormat
