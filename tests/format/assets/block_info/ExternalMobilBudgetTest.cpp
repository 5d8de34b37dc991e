/*
 * These tests feed the block info reader packs in which one mobil file refers to the next, and
 * check the budget that limits how much of such a chain is followed. ReadChain builds the pack
 * from a spec and returns the descriptor together with the reader's notes, so a test can tell a
 * spent budget from another failure. The budget is also driven directly at its two limits, and
 * through the archive, which turns the spent state into a reason string.
 */
#include "format/assets/AssetFileLimits.h"
#include "format/assets/block_info/BlockInfoReader.h"
#include "format/assets/block_info/BlockMobilReader.h"
#include "format/assets/block_info/InstalledBlockInfoArchive.h"
#include "support/block_info/MobilChainFiles.h"
#include "support/pack/OpenedPack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace external_mobil_budget_test {

using namespace DodoFormat;

using blockinfotest::MobilChainSpec;

struct ChainRead {
    std::optional<BlockInfoDescriptor> descriptor;
    BlockInfoReadNotes notes;
};

ChainRead ReadChain(const MobilChainSpec& spec)
{
    testpack::PackWriter writer;
    blockinfotest::AddMobilChain(writer, spec);
    const std::unique_ptr<testpack::OpenedPack> opened =
        testpack::OpenPack(writer, blockinfotest::MobilChainPackName);
    if (!opened) {
        ADD_FAILURE() << "the chain's pack does not open";
        return {};
    }
    std::vector<u8> bytes;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_TRUE(opened->pack.ReadFile(blockinfotest::MobilChainBlockPath, bytes, DodoFormat::MaxAssetFileBytes));
    ChainRead read;
    BlockInfoReadRequest request;
    request.bytes = bytes.data();
    request.size = static_cast<u32>(bytes.size());
    request.path = blockinfotest::MobilChainBlockPath;
    request.pack = &opened->pack;
    request.fullParse = true;
    // The reader writes its notes through this pointer, so they are filled in even when no
    // descriptor comes back.
    request.notes = &read.notes;
    read.descriptor = ReadBlockInfoDescriptor(request);
    return read;
}

TEST(ExternalMobilBudgetTest, ChainsWithinTheBudgetFollowEveryPath)
{
    const MobilChainSpec specs[] = {{1, 1, 0}, {3, 4, 0}, {5, 4, 0}, {2, 3, 4096}};
    for (const MobilChainSpec& spec : specs) {
        const ChainRead read = ReadChain(spec);
        ASSERT_TRUE(read.descriptor.has_value()) << spec.length << " x " << spec.children;
        EXPECT_FALSE(read.notes.externalMobilBudgetSpent);
        // A chain of n files with c children each has c^(n-1) paths to its last file: {3, 4} gives
        // 16, {5, 4} gives 256 and {2, 3} gives 3. One descriptor is expected per path, so files
        // reached repeatedly are not merged.
        const auto paths = static_cast<std::size_t>(std::pow(spec.children, spec.length - 1));
        ASSERT_EQ(read.descriptor->mobils.descriptors.size(), paths) << spec.length << " x " << spec.children;
        for (const BlockMobilDescriptor& mobil : read.descriptor->mobils.descriptors) {
            EXPECT_EQ(mobil.refPath, "Stadium\\Media\\Solid\\Road.Solid.Gbx");
            EXPECT_EQ(mobil.isChild, spec.length > 1);
        }
    }
}

TEST(ExternalMobilBudgetTest, ChainsPastTheBudgetFailWithItsReason)
{
    struct Case {
        const char* what;
        MobilChainSpec spec;
    };
    // {5, 4, 0} with 256 paths loads in the test above; a sixth file makes it 1024. The last case
    // has just 200 paths, so there it is the bytes that spend the budget, not the count.
    const Case cases[] = {
        // 2^23 paths to the last file.
        {"a long chain of two children", {24, 2, 0}},
        {"one read past the count", {6, 4, 0}},
        {"large files read many times", {2, 200, 512u << 10}},
    };
    for (const Case& c : cases) {
        const ChainRead read = ReadChain(c.spec);
        EXPECT_FALSE(read.descriptor.has_value()) << c.what;
        EXPECT_TRUE(read.notes.externalMobilBudgetSpent) << c.what;
    }
}

TEST(ExternalMobilBudgetTest, TakeRefusesPastEitherLimit)
{
    ExternalMobilBudget budget;
    EXPECT_FALSE(budget.Take(MaxExternalMobilBytes + 1));
    EXPECT_TRUE(budget.spent);
    // A refusal leaves the budget marked as spent, so the next limit is tried on a new one. Taking
    // exactly the byte limit is allowed; a single byte more is not.
    ExternalMobilBudget fresh;
    EXPECT_TRUE(fresh.Take(MaxExternalMobilBytes));
    EXPECT_FALSE(fresh.Take(1));
    ExternalMobilBudget counted;
    for (u32 i = 0; i < MaxExternalMobilReads; ++i) {
        // A read of zero bytes still uses up one of the counted reads.
        ASSERT_TRUE(counted.Take(0));
    }
    EXPECT_FALSE(counted.Take(0));
}

TEST(ExternalMobilBudgetTest, TheArchiveNamesTheSpentBudget)
{
    testpack::PackWriter writer;
    blockinfotest::AddMobilChain(writer, {24, 2, 0});
    const std::unique_ptr<testpack::OpenedPack> opened =
        testpack::OpenPack(writer, blockinfotest::MobilChainPackName);
    ASSERT_TRUE(opened);
    InstalledBlockInfoArchive archive(&opened->pack, nullptr);
    const BlockInfoAssetHandle handle = archive.FindOrAddDescriptorPath(blockinfotest::MobilChainBlockPath);
    // The second variant shows that asking again after a failed load still reports the budget as
    // the reason.
    for (const u32 variant : {0u, 1u}) {
        EXPECT_EQ(archive.LoadBlockInfo(handle, variant), nullptr) << variant;
        EXPECT_STREQ(archive.LastFailureReason(), "descriptor-mobil-budget") << variant;
    }
}

}  // namespace external_mobil_budget_test
