/*
 * Holds the gearbox numbers as separate tables, empty by default. Their lengths are independent
 * here, so a size check on one says nothing about another.
 */
#pragma once

#include <vector>

// The gearbox tables of the geared-drive handling.
struct ReplayVehicleTransmissionTuning {
    float reverseSpeedNorm = 0.0f;
    std::vector<float> gearSpeedRatio;
    std::vector<float> upshiftThreshold;
    std::vector<float> downshiftThreshold;
    std::vector<float> rpmWanted;
    std::vector<float> targetInputBias;
    std::vector<float> rpmDelta;

    friend bool operator==(const ReplayVehicleTransmissionTuning&, const ReplayVehicleTransmissionTuning&) = default;
};
