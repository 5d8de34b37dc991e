/*
 * Builds four tiny TGA images of 16, 24 and 32 bits per pixel; the pixel pattern takes bytes
 * instead, so 24 pairs with 3.
 */
#include "fuzz/support/SeedCorpus.h"
#include "support/vehicle/VehiclePackFiles.h"

std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    using vehicletest::BuildTga;
    using vehicletest::PatternPixels;
    return {
        BuildTga(4, 3, 24, PatternPixels(4, 3, 3)),
        BuildTga(2, 2, 32, PatternPixels(2, 2, 4), 2, 20),
        BuildTga(3, 2, 16, PatternPixels(3, 2, 2)),
        BuildTga(2, 2, 24, PatternPixels(2, 2, 3), 10),
    };
}
