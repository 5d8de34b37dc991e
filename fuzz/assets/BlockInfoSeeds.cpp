/*
 * Builds the starting inputs for block-info fuzzing, each a small pack turned into a seed. Two
 * packs hold chains of mobils, and the others hold one block file each, with different optional
 * parts switched on.
 */
#include "fuzz/support/FuzzPackInput.h"
#include "fuzz/support/SeedCorpus.h"
#include "support/block_info/BlockInfoFiles.h"
#include "support/block_info/MobilChainFiles.h"

std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    std::vector<fuzzseed::Seed> seeds;
    for (const blockinfotest::MobilChainSpec& chain : {blockinfotest::MobilChainSpec{2, 2, 0}, {3, 2, 16}}) {
        testpack::PackWriter writer;
        blockinfotest::AddMobilChain(writer, chain);
        seeds.push_back(fuzzpack::PackSeed(writer, blockinfotest::MobilChainPackName));
    }
    blockinfotest::UnitSpec unit;
    unit.surface = "Grass";
    unit.clips = {1, 1, 1, 1};
    // The empty spec keeps the defaults as a plain block; the others add units and variants,
    // another class with a mobil, or a terrain modifier.
    const blockinfotest::BlockFileSpec blocks[] = {
        {},
        {.groundUnits = {unit, {1, 0, 2, "", 1, {}}}, .groundVariants = 2, .spawnChunk = true, .helperChunk = true},
        {.classId = 0x03055000u, .mobilName = "TriggerCheckpoint", .pylonChunk = true},
        {.terrainModifierKind4 = true},
    };
    for (const blockinfotest::BlockFileSpec& block : blocks) {
        testpack::PackWriter writer;
        // The class id goes into both the block file and its pack entry, so the two agree.
        writer.AddFile("Stadium\\ConstructionBlockInfo\\Block.Gbx", blockinfotest::BuildBlockFile(block),
                       {.compressed = true, .classId = block.classId});
        seeds.push_back(fuzzpack::PackSeed(writer, "Stadium"));
    }
    return seeds;
}
