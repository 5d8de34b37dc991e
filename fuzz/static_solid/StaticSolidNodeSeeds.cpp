/*
 * Combines a set of prepared static-solid files with a selection of the fuzzer's modes. The files
 * range from simple chunk lists and whole files to broken nodes, references and trees nested too
 * deeply. Each pairing is written by StaticSolidNodeFuzzInput::Encode, so the seeds follow the
 * layout that the fuzzer decodes.
 */
#include "StaticSolidNodeFuzzInput.h"

#include "format/static_solid/stream/StaticSolidArchiveStream.h"
#include "support/static_solid/SolidTreeFiles.h"
#include "support/static_solid/StaticSolidFixtures.h"
#include "support/static_solid/WholeStaticSolidFiles.h"

#include "fuzz/support/SeedCorpus.h"

#include <vector>

// The static-solid node fuzzer's starting corpus: the test writers' files in
// every storage of a pack.
std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{

    using solidtest::FixedBodyNode;
    // The three nodes share the number 3 and differ in their flags. In the list below, back comes
    // after the node that contains leaf, so its number has already appeared by then.
    const FixedBodyNode leaf{3, {}, false, false, 5};
    const FixedBodyNode brokenLeaf{3, {}, true, false, 0};
    const FixedBodyNode back{3, {}, false, true, 0};
    std::vector<solidtest::StaticSolidFile> files = {
        solidtest::ChunkListFile(0x09005000u),
        solidtest::ChunkListFile(0x0900C000u, 40),
        solidtest::ChunkListFile(0x09079000u),
        solidtest::ChunkListFile(0x0A030000u, 8),
        solidtest::FixedBodyFile({FixedBodyNode{1, {}, false, false, 2}, FixedBodyNode{2, {leaf}, false, false, 9}, back},
                                 4),
        solidtest::FixedBodyFile({FixedBodyNode{2, {brokenLeaf}, false, false, 0}}, 4),
        // Whole files reach the family readers.
        solidtest::WholeSolidFile(),
        solidtest::TuningSetFile("CarSport"),
        solidtest::SceneOfOneModelFile(),
        solidtest::SceneOfExternalModelFile("Other.Solid.Gbx"),
        // Trees nested past the depth the stream reads.
        solidtest::NestedTreesFile(DodoFormat::StaticSolidArchiveHeader::MaxNodeDepth + 8),
    };
    solidtest::StaticSolidFileWriter withReferences(0x09005000u);
    // The count of 3 has to cover the indexes 1 and 2 used by the two references.
    withReferences.Gbx().SetNodeCount(3);
    withReferences.Gbx().AddExternalReference(1, "Other.Solid.Gbx", withReferences.Gbx().AddFolderPath("Media\\Solid"));
    withReferences.Gbx().AddResourceReference(2, 5);
    withReferences.Body().U32(0xFFFFFFFFu).End();
    files.push_back(withReferences.Build());

    std::vector<fuzzseed::Seed> seeds;
    for (const solidtest::StaticSolidFile& file : files) {
        // Steps of 3 give modes 0, 3, 6 up to 30: 11 of the 32 combinations, with each flag both
        // set and clear among them. With 12 files that makes 132 seeds.
        for (u32 mode = 0; mode < 32; mode += 3) {
            StaticSolidNodeFuzzInput input;
            input.file = file.bytes;
            // These bits only enumerate combinations; Encode decides where each flag goes in the
            // mode byte.
            input.encrypted = (mode & 1) != 0;
            input.compressed = (mode & 2) != 0;
            input.expected = (mode & 4) != 0;
            input.withModelList = (mode & 8) != 0;
            input.singleEntry = (mode & 16) != 0;
            seeds.push_back(input.Encode());
        }
    }
    return seeds;
}
