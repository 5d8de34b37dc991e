#include "support/camera/CameraFileWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Writes the starting corpus of the race camera reader's fuzzer into the
// directory given on the command line: a file of each profile, with curves
// of one and of many keys.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-directory\n", argv[0]);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);

    cameratest::Race2Config rolling = cameratest::DistinctRace2Config();
    rolling.rollFromSpeedCurve = {{0.0f, 2.0f}, {50.0f, 8.0f}, {100.0f, 12.0f}, {200.0f, 12.0f}};
    cameratest::Race3Config chase = cameratest::DistinctRace3Config();
    chase.speedModulationCurve = {{-10.0f, 0.5f}, {0.0f, 1.0f}, {80.0f, 2.0f}};
    const std::vector<std::vector<u8>> files = {
        cameratest::BuildRaceCameraFile(cameratest::DistinctRaceConfig()).bytes,
        cameratest::BuildRaceCameraFile(cameratest::RaceConfig{}).bytes,
        cameratest::BuildRace2CameraFile(cameratest::DistinctRace2Config()).bytes,
        cameratest::BuildRace2CameraFile(rolling).bytes,
        cameratest::BuildRace3CameraFile(cameratest::DistinctRace3Config()).bytes,
        cameratest::BuildRace3CameraFile(chase).bytes,
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::ofstream out(directory / ("seed-" + std::to_string(i)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(files[i].data()), static_cast<std::streamsize>(files[i].size()));
        if (!out) {
            return 1;
        }
    }
    return 0;
}
