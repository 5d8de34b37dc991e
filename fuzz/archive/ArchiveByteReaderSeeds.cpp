#include "fuzz/support/SampleFiles.h"
#include "fuzz/support/SeedCorpus.h"

// The samples' bytes behind the largest id-table limit.
std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    std::vector<fuzzseed::Seed> seeds;
    for (const std::vector<u8>& file : fuzzsample::GbxFiles()) {
        fuzzseed::Seed seed = {0x3F};
        seed.insert(seed.end(), file.begin(), file.end());
        seeds.push_back(std::move(seed));
    }
    return seeds;
}
