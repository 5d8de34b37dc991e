#pragma once

#include <string>

namespace quenwick {

// The GPU evaluation targets, in the order of the sandbox's GPU evaluator.
enum class CudaWinnerTarget {
    Velocity,
    Point,
    Pose,
    VolumeEntry,
    StuntPoints,
    FinishTime,
};

// What a GPU batch reports of its best candidate.
struct CudaWinnerScore {
    double score = 0.0;
    double timeMs = 0.0;
    // The pose target's position error (m) and rotation error (rad).
    double detail0 = 0.0;
    double detail1 = 0.0;
};

// The one-line description a GPU winner is shown with.
std::string DescribeCudaWinner(CudaWinnerTarget target, bool projectedVelocity, const CudaWinnerScore& winner);

}  // namespace quenwick
