/*
 * Builds two seed packs, a full one in which several kinds of asset sit side by side and a bare
 * one with just a default collection, so that repository queries meet both present and absent
 * assets.
 */
#include "fuzz/support/FuzzPackInput.h"
#include "fuzz/support/SampleFiles.h"
#include "fuzz/support/SeedCorpus.h"
#include "support/assets/CollectionFiles.h"
#include "support/assets/DecorationFiles.h"
#include "support/assets/MaterialFiles.h"
#include "support/block_info/BlockInfoFiles.h"

std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    // An environment's pack: its collection and zones, block infos, a
    // decoration and a material.
    testpack::PackWriter writer;
    collectiontest::AddCollection(writer, fuzzsample::WaterCollection());
    writer.AddFile("Vudiriz\\ConstructionBlockInfo\\Road.Gbx",
                   blockinfotest::BuildBlockFile({.identifier = "Road", .spawnChunk = true, .helperChunk = true}),
                   {.classId = 0x03051000u});
    decorationtest::AddDecoration(writer, "Vudiriz\\Decoration", decorationtest::SizeFile(2, 40));
    // The file name matches the Road.Material.Gbx that AssetRepositoryFuzzer asks for by name, so
    // the two should change together.
    writer.AddFile("Vudiriz\\Media\\Material\\Road.Material.Gbx", materialtest::MaterialWithSurface(16));
    testpack::PackWriter bare;
    collectiontest::AddCollection(bare, {});
    return {fuzzpack::PackSeed(writer, collectiontest::Environment), fuzzpack::PackSeed(bare, collectiontest::Environment)};
}
