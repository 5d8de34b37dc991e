/*
 * Emits two seeds for each of two catalogs, one listing a single pack and the other three.
 */
#include "fuzz/support/SeedCorpus.h"
#include "support/pack/KeyCatalogWriter.h"

// Whole catalogs, and bodies behind the odd first byte and count word that
// the fuzzer seals itself.
std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    testpack::KeyCatalogWriter one;
    one.AddPack("Vudiriz", testpack::MakePackKey(5));
    // Starts as a copy, so adding two more packs leaves the one-pack catalog unchanged.
    testpack::KeyCatalogWriter three = one;
    three.AddPack("stadium", testpack::MakePackKey(6));
    three.AddPack(std::string(40, 'n'), testpack::MakePackKey(7));
    std::vector<fuzzseed::Seed> seeds;
    for (const testpack::KeyCatalogWriter* catalog : {&one, &three}) {
        seeds.push_back(catalog->Build());
        // The odd first byte selects the fuzzer's sealing branch. The count follows with its low
        // byte first, so 3 is written as 3, 0, 0, 0.
        fuzzseed::Seed sealed = {1};
        const u32 count = catalog->Count();
        for (int i = 0; i < 4; ++i) {
            sealed.push_back(static_cast<u8>(count >> (8 * i)));
        }
        const std::vector<u8> body = catalog->BuildBody();
        sealed.insert(sealed.end(), body.begin(), body.end());
        seeds.push_back(std::move(sealed));
    }
    return seeds;
}
