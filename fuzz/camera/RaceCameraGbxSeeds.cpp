#include "support/camera/CameraFileWriter.h"

#include "fuzz/support/SeedCorpus.h"

#include <vector>

// The race camera reader's starting corpus: a file of each profile, with
// curves of one and of many keys.
std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    cameratest::Race2Config rolling = cameratest::DistinctRace2Config();
    rolling.rollFromSpeedCurve = {{0.0f, 2.0f}, {50.0f, 8.0f}, {100.0f, 12.0f}, {200.0f, 12.0f}};
    cameratest::Race3Config chase = cameratest::DistinctRace3Config();
    chase.speedModulationCurve = {{-10.0f, 0.5f}, {0.0f, 1.0f}, {80.0f, 2.0f}};
    return {
        cameratest::BuildRaceCameraFile(cameratest::DistinctRaceConfig()).bytes,
        cameratest::BuildRaceCameraFile(cameratest::RaceConfig{}).bytes,
        cameratest::BuildRace2CameraFile(cameratest::DistinctRace2Config()).bytes,
        cameratest::BuildRace2CameraFile(rolling).bytes,
        cameratest::BuildRace3CameraFile(cameratest::DistinctRace3Config()).bytes,
        cameratest::BuildRace3CameraFile(chase).bytes,
    };
}
