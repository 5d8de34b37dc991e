/*
 * Checks how the kernels read facts from uploaded configuration and scene blocks, and what the
 * preflight does with blocks of another layout. Blocks owns both headers, and Facts hands out byte
 * pointers to them. The tuning is read as 32-bit words, which are compared with the words in the
 * generated session source, and as single fields of one, two or four bytes. The last test covers
 * the sample given to a candidate that has no score.
 */
#include "simulation/gpu_kernels/SessionFacts.h"

#include "simulation/backends/cuda/CudaSearchKernelVariants.h"
#include "simulation/backends/cuda/CudaSessionFactsSource.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace session_facts_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;

// The kernels' launch bounds are for the blocks the launchers make.
static_assert(cuda_search_detail::SearchSimulationBlockSize == CudaSimulationBlockSize);

struct Blocks {
    std::unique_ptr<CudaPackedStaticConfigurationHeader> configuration =
        std::make_unique<CudaPackedStaticConfigurationHeader>();
    CudaPackedSceneHeader scene;

    // The result points into this object, and the scene is stored inline, so the facts become
    // stale once the Blocks is moved or destroyed.
    UploadedSessionFacts Facts() const
    {
        return {reinterpret_cast<const u8*>(configuration.get()), reinterpret_cast<const u8*>(&scene)};
    }
};

// Word i of the tuning as the session's generated source spells it.
u32 GeneratedTuningWord(const std::string& source, u32 index)
{
    // Ends right before the digits, so the position of the match plus the key's length is where
    // the value starts.
    const std::string key = "VantorelSessionTuningWord<" + std::to_string(index) + ">() { return 0x";
    const std::size_t at = source.find(key);
    EXPECT_NE(at, std::string::npos) << index;
    // Eight hex digits are one 32-bit word.
    return static_cast<u32>(std::stoul(source.substr(at + key.size(), 8), nullptr, 16));
}

// The word index is a template argument, so the walk over the tuning is a recursion at compile
// time. It goes on while the next word starts inside the struct: at 10 bytes, word 1 continues
// because 8 < 10, and word 2, holding the last two bytes, stops because 12 is not.
template <u32 Index>
void ExpectWordsUpTo(const UploadedSessionFacts& facts, const std::string& source)
{
    EXPECT_EQ(facts.TuningWord<Index>(), GeneratedTuningWord(source, Index)) << Index;
    if constexpr ((Index + 1) * 4 < sizeof(CudaVehicleTuning)) {
        ExpectWordsUpTo<Index + 1>(facts, source);
    }
}

// An uploaded kernel and a session-linked one must read the same facts: the
// uploaded words equal the words the session compiles, short last word too.
TEST(SessionFacts, UploadedTuningWordsEqualTheSessionsCompiledWords)
{
    Blocks blocks;
    // A fixed seed keeps the bytes the same on each run. Arbitrary bytes will do, as the
    // comparison is on whole words and never interprets a field.
    std::mt19937 random(7);
    auto* tuning = reinterpret_cast<u8*>(&blocks.configuration->tuning);
    for (std::size_t i = 0; i < sizeof(CudaVehicleTuning); ++i) {
        tuning[i] = static_cast<u8>(random());
    }
    const std::string source = GenerateCudaSessionFactsSource({*blocks.configuration, blocks.scene, {}, {}});
    ExpectWordsUpTo<0>(blocks.Facts(), source);
}

TEST(SessionFacts, TuningFactsOfEveryWidthReadTheirFields)
{
    Blocks blocks;
    CudaVehicleTuning& tuning = blocks.configuration->tuning;
    tuning.handlingModel = 0xA1B2C3D4u;
    tuning.lowSpeedLinearDamping = -0.375f;
    const UploadedSessionFacts facts = blocks.Facts();
    // The extra parentheses keep the macro from splitting its argument at the template's comma.
    EXPECT_EQ((TuningFact<u32, offsetof(CudaVehicleTuning, handlingModel)>(facts)), 0xA1B2C3D4u);
    EXPECT_EQ((TuningFact<float, offsetof(CudaVehicleTuning, lowSpeedLinearDamping)>(facts)), -0.375f);
    // The bytes and halves of a word, each shifted down to its place.
    EXPECT_EQ((TuningFact<u8, offsetof(CudaVehicleTuning, handlingModel) + 1>(facts)), 0xC3u);
    // In little-endian order the word's bytes are D4, C3, B2, A1, so offset 3 is the top byte and
    // the half at offset 2 is A1B2.
    EXPECT_EQ((TuningFact<u8, offsetof(CudaVehicleTuning, handlingModel) + 3>(facts)), 0xA1u);
    EXPECT_EQ((TuningFact<u16, offsetof(CudaVehicleTuning, handlingModel) + 2>(facts)), 0xA1B2u);
}

TEST(SessionFacts, OnlyBlocksOfTheKnownLayoutsPassThePreflight)
{
    const CudaCandidatePhysicsState branch;
    {
        // Default-constructed blocks carry the expected magics and schemas, which lets each case
        // below change a single field.
        const Blocks blocks;
        EXPECT_TRUE(SessionLayoutsMatch(blocks.Facts()));
        EXPECT_EQ(SearchCandidatePreflight(blocks.Facts(), branch), CudaSearchStatus::Success);
    }
    struct Case {
        const char* name;
        void (*spoil)(Blocks&, CudaCandidatePhysicsState&);
    };
    const Case cases[] = {
        {"configuration magic", [](Blocks& b, CudaCandidatePhysicsState&) { b.configuration->magic ^= 1; }},
        {"configuration schema", [](Blocks& b, CudaCandidatePhysicsState&) { b.configuration->schemaVersion += 1; }},
        {"scene magic", [](Blocks& b, CudaCandidatePhysicsState&) { b.scene.magic = 0; }},
        {"scene schema", [](Blocks& b, CudaCandidatePhysicsState&) { b.scene.schemaVersion += 1; }},
        {"branch schema", [](Blocks&, CudaCandidatePhysicsState& s) { s.schemaVersion -= 1; }},
    };
    for (const Case& c : cases) {
        Blocks blocks;
        CudaCandidatePhysicsState spoiled;
        // Applied to fresh objects each time, so a rejection can only come from the field this
        // case changed.
        c.spoil(blocks, spoiled);
        EXPECT_EQ(SearchCandidatePreflight(blocks.Facts(), spoiled), CudaSearchStatus::UnsupportedConfiguration)
            << c.name;
    }
    const Blocks blocks;
    // A missing block on either side must be answered with false before anything is read from it.
    EXPECT_FALSE(SessionLayoutsMatch(UploadedSessionFacts{nullptr, blocks.Facts().scene}));
    EXPECT_FALSE(SessionLayoutsMatch(UploadedSessionFacts{blocks.Facts().configuration, nullptr}));
}

TEST(SessionFacts, AnUnscoredSampleCarriesItsCandidateAndNeverWins)
{
    const cuda_search_detail::DeviceSample sample = UnscoredSearchSample(1000, 7);
    EXPECT_EQ(sample.candidateId, 1007u);
    // After the incumbent's 0, so that an incumbent holds on a tie.
    EXPECT_EQ(sample.orderKey, 1008u);
    // The order key is the id plus one. At the largest id that sum would wrap to 0, the
    // incumbent's key, so it stays at the maximum.
    EXPECT_EQ(UnscoredSearchSample(~u64{0}, 0).orderKey, ~u64{0});
    EXPECT_EQ(sample.slotIndex, 7u);
    EXPECT_FALSE(sample.valid);
    EXPECT_EQ(sample.score, 0.0);
}

}  // namespace session_facts_test
