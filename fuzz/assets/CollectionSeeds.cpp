/*
 * Builds three seed packs of one collection each: the water sample, the same sample with default
 * zone 2, and a default-constructed spec.
 */
#include "fuzz/support/FuzzPackInput.h"
#include "fuzz/support/SampleFiles.h"
#include "fuzz/support/SeedCorpus.h"
#include "support/assets/CollectionFiles.h"

std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    collectiontest::CollectionSpec frontierDefault = fuzzsample::WaterCollection();
    frontierDefault.defaultZone = 2;
    const collectiontest::CollectionSpec specs[] = {fuzzsample::WaterCollection(), frontierDefault, {}};
    std::vector<fuzzseed::Seed> seeds;
    for (const collectiontest::CollectionSpec& spec : specs) {
        // A fresh writer for each spec keeps every seed a separate pack instead of piling up
        // files.
        testpack::PackWriter writer;
        collectiontest::AddCollection(writer, spec);
        seeds.push_back(fuzzpack::PackSeed(writer, collectiontest::Environment));
    }
    return seeds;
}
