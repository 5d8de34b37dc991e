/*
 * Emits one seed for each zone of the water sample, then one for a zone that sets nothing but its
 * file name.
 */
#include "fuzz/support/SampleFiles.h"
#include "fuzz/support/SeedCorpus.h"
#include "support/assets/CollectionFiles.h"

std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    std::vector<fuzzseed::Seed> seeds;
    for (const collectiontest::ZoneSpec& zone : fuzzsample::WaterCollection().zones) {
        seeds.push_back(collectiontest::ZoneFile(zone));
    }
    collectiontest::ZoneSpec bare;
    bare.fileName = "Bare.TMZone.Gbx";
    seeds.push_back(collectiontest::ZoneFile(bare));
    return seeds;
}
