#include "fuzz/support/SampleFiles.h"
#include "fuzz/support/SeedCorpus.h"

// Each sample whole behind an odd first byte, and its reference table and
// body behind the even byte that gives the head's version.
std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    std::vector<fuzzseed::Seed> seeds;
    for (const std::vector<u8>& file : fuzzsample::GbxFiles()) {
        fuzzseed::Seed whole = {1};
        whole.insert(whole.end(), file.begin(), file.end());
        seeds.push_back(std::move(whole));

        const std::size_t userData = static_cast<std::size_t>(file[13]) | (static_cast<std::size_t>(file[14]) << 8) |
                                     (static_cast<std::size_t>(file[15]) << 16) |
                                     (static_cast<std::size_t>(file[16]) << 24);
        fuzzseed::Seed table = {static_cast<u8>(file[3] & 0x0Eu)};
        table.insert(table.end(), file.begin() + static_cast<std::ptrdiff_t>(17 + userData), file.end());
        seeds.push_back(std::move(table));
    }
    return seeds;
}
