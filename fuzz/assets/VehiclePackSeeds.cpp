/*
 * Builds three seed packs from vehicle contents that start out alike: one unchanged, one with two
 * complete tunings, and one with its own material set and an omitted node.
 */
#include "fuzz/support/FuzzPackInput.h"
#include "fuzz/support/SeedCorpus.h"
#include "support/vehicle/VehiclePackFiles.h"

std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    using namespace vehicletest;
    VehiclePackContent standard;
    VehiclePackContent twoTunings;
    twoTunings.tuning = BuildTuningSetFile({CarTuningSpec::Complete(), CarTuningSpec::Complete()}, 1);
    VehiclePackContent partial;
    partial.materials = BuildMaterialSetFile(MakeMaterialSet(1));
    partial.omittedNode = 7;
    std::vector<fuzzseed::Seed> seeds;
    // The list holds pointers to the locals above, so the contents are not copied.
    for (const VehiclePackContent* content : {&standard, &twoTunings, &partial}) {
        testpack::PackWriter writer;
        AddVehicleFiles(writer, *content);
        seeds.push_back(fuzzpack::PackSeed(writer, VehiclePackName));
    }
    return seeds;
}
