/*
 * Builds two seed packs, one with a single decoration and one with three whose size files and
 * other arguments differ.
 */
#include "fuzz/support/FuzzPackInput.h"
#include "fuzz/support/SeedCorpus.h"
#include "support/assets/DecorationFiles.h"

std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    using namespace decorationtest;
    testpack::PackWriter one;
    AddDecoration(one, "Deco\\Mine", SizeFile(39, 40));
    testpack::PackWriter twins;
    AddDecoration(twins, "Deco\\Other", SizeFile(1, 40), "OtherMood");
    AddDecoration(twins, "Deco\\A", {});
    AddDecoration(twins, "Deco\\B", SizeFile(1, 40, 3));
    return {fuzzpack::PackSeed(one, PackName), fuzzpack::PackSeed(twins, PackName)};
}
