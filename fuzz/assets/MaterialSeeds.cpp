/*
 * Builds four seed packs: one for remaps and three for render definitions, which use the default
 * spec, several keys, and changed chunk and water flags.
 */
#include "fuzz/support/FuzzPackInput.h"
#include "fuzz/support/SeedCorpus.h"
#include "support/assets/MaterialFiles.h"

std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    using namespace materialtest;
    RenderSpec severalKeys;
    // The keys are not in ascending order, since 0x20000 follows 0x30004.
    severalKeys.keys = {0x10000u, 0x30004u, 0x20000u};
    RenderSpec flagged;
    flagged.flagsChunkInMaterial = true;
    flagged.waterRender = false;
    return {
        fuzzpack::PackSeed(RemapPack(), PackName),
        fuzzpack::PackSeed(RenderPack({}), PackName),
        fuzzpack::PackSeed(RenderPack(severalKeys), PackName),
        fuzzpack::PackSeed(RenderPack(flagged), PackName),
    };
}
