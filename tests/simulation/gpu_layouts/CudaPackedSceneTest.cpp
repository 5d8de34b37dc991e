/*
 * Checks how a CUDA host scene is packed into one byte image: a header, then seven sections of
 * records, each starting at the next multiple of 16 with zero bytes in between. Scenes come either
 * from a hand-made single actor, whose offsets can be worked out on paper, or from models run
 * through the scene builder. The packer hands back the image and, if asked, a copy of the header,
 * and the tests compare both with the source vectors. A scene has to carry a hash computed after
 * its last edit, and a refused scene must leave both outputs as they were.
 */
#include "simulation/gpu_layouts/CudaPackedScene.h"

#include "engine/core/hash/Fnv1a64.h"
#include "simulation/gpu_layouts/GpuSceneModels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cuda_packed_scene_test {

using namespace vantorel::simulation;

// One actor, no surfaces and five empty groups, hashed: the smallest valid scene.
CudaHostScene OneActorScene()
{
    CudaHostScene scene;
    scene.actors.resize(1);
    scene.actors[0].worldPose.translation = {1.0f, 2.0f, 3.0f};
    scene.accelerationCells.resize(5);
    // Even a group without surfaces owns one root cell, whose subtree count of 1 covers only
    // itself. Group g therefore starts at cell g and has length 1.
    for (u32 g = 0; g < 5; ++g) {
        scene.accelerationCells[g].subtreeEntryCount = 1;
        scene.accelerationGroups[g] = {g, 1};
    }
    // The hash comes last because it is computed from the finished scene; a field set after this
    // line would leave it stale.
    scene.deterministicHash = ComputeCudaHostSceneHash(scene);
    return scene;
}

CudaHostScene MixedScene()
{
    // The mix of a grid mesh, a box and a checkpoint trigger gives the sections different record
    // counts, so the offsets depend on real lengths.
    StaticSceneModelCollection collection;
    collection.Add(gpuscenetest::TreeModel(physicstest::CollisionNode(physicstest::Owned(physics_support::FlatGrid(3, 2, 1.0f))),
                                           physics_support::Translation(0, 0, 0)));
    collection.Add(gpuscenetest::BoxAt(4.0f));
    collection.Add(coursetest::Trigger(BlockRaceRole::Checkpoint, 2, 9.0f));
    return gpuscenetest::Build(std::move(collection));
}

TEST(CudaPackedScene, OneActorAndEmptyGroupsPackToFiveHundredTwentyEightBytes)
{
    const CudaHostScene scene = OneActorScene();
    std::vector<u8> image;
    CudaPackedSceneHeader header;
    ASSERT_TRUE(PackCudaScene(scene, &image, &header));
    // 184 header bytes round up to 192, one actor of 164 ends at 356, which rounds up to 368, and
    // five cells of 32 bytes end at 528.
    ASSERT_EQ(image.size(), 528u);
    EXPECT_EQ(header.totalSize, 528u);
    EXPECT_EQ(header.headerSize, 184u);
    EXPECT_EQ(header.schemaVersion, 1u);
    EXPECT_EQ(header.actors.offset, 192u);
    EXPECT_EQ(header.actors.count, 1u);
    EXPECT_EQ(header.actors.stride, 164u);
    // Empty sections still get an aligned offset but take no room, so all five share 368 with the
    // acceleration cells that follow them.
    for (const CudaSceneSection* empty :
         {&header.surfaces, &header.materials, &header.vertices, &header.triangles, &header.octreeCells}) {
        EXPECT_EQ(empty->offset, 368u);
        EXPECT_EQ(empty->count, 0u);
    }
    EXPECT_EQ(header.surfaces.stride, 296u);
    EXPECT_EQ(header.materials.stride, 4u);
    EXPECT_EQ(header.vertices.stride, 12u);
    EXPECT_EQ(header.triangles.stride, 32u);
    EXPECT_EQ(header.octreeCells.stride, 36u);
    EXPECT_EQ(header.accelerationCells.offset, 368u);
    EXPECT_EQ(header.accelerationCells.count, 5u);
    EXPECT_EQ(header.accelerationCells.stride, 32u);
    // The letters lie reversed at the start, then the header as returned.
    EXPECT_EQ(std::memcmp(image.data(), "CSADUCZK", 8), 0);
    EXPECT_EQ(std::memcmp(image.data(), &header, sizeof header), 0);
    // These eight bytes pad the header from 184 to the first section at 192.
    for (u32 i = 184; i < 192; ++i) {
        EXPECT_EQ(image[i], 0) << i;
    }
    EXPECT_EQ(std::memcmp(image.data() + 192, scene.actors.data(), 164), 0);
}

TEST(CudaPackedScene, SectionsAreAlignedCopiesAndTheHeaderEchoesTheScene)
{
    const CudaHostScene scene = MixedScene();
    ASSERT_TRUE(scene.Valid());
    std::vector<u8> image;
    CudaPackedSceneHeader header;
    ASSERT_TRUE(PackCudaScene(scene, &image, &header));
    EXPECT_EQ(header.deterministicHash, scene.deterministicHash);
    for (u32 g = 0; g < 5; ++g) {
        EXPECT_EQ(header.accelerationGroups[g].firstCell, scene.accelerationGroups[g].firstCell);
        EXPECT_EQ(header.accelerationGroups[g].cellCount, scene.accelerationGroups[g].cellCount);
    }
    struct Expected {
        const CudaSceneSection& section;
        const void* records;
        std::size_t count;
    };
    const Expected sections[] = {
        {header.actors, scene.actors.data(), scene.actors.size()},
        {header.surfaces, scene.surfaces.data(), scene.surfaces.size()},
        {header.materials, scene.materials.data(), scene.materials.size()},
        {header.vertices, scene.vertices.data(), scene.vertices.size()},
        {header.triangles, scene.triangles.data(), scene.triangles.size()},
        {header.octreeCells, scene.octreeCells.data(), scene.octreeCells.size()},
        {header.accelerationCells, scene.accelerationCells.data(), scene.accelerationCells.size()},
    };
    // Holds the first byte after the last section seen. It starts at the header's end, so the
    // padding before the actors is checked like the other gaps.
    u64 end = sizeof(CudaPackedSceneHeader);
    for (const Expected& expected : sections) {
        const CudaSceneSection& section = expected.section;
        EXPECT_EQ(section.offset % 16, 0u);
        EXPECT_GE(section.offset, end);
        // Together with the two checks above, this allows exactly one offset: the first multiple
        // of 16 at or after the previous end.
        EXPECT_LT(section.offset, end + 16);
        for (u64 gap = end; gap < section.offset; ++gap) {
            EXPECT_EQ(image[gap], 0) << gap;
        }
        ASSERT_EQ(section.count, expected.count);
        const std::size_t bytes = std::size_t{section.count} * section.stride;
        // An empty vector may return a null data pointer, which memcmp must not be given even for
        // zero bytes.
        if (bytes != 0) {
            EXPECT_EQ(std::memcmp(image.data() + section.offset, expected.records, bytes), 0);
        }
        // The end is not rounded up, so the total size compared after the loop has no padding
        // behind the last section.
        end = section.offset + bytes;
    }
    EXPECT_EQ(header.totalSize, end);
    EXPECT_EQ(image.size(), end);
}

TEST(CudaPackedScene, PackingIsAPureFunctionOfTheScene)
{
    std::vector<u8> first;
    std::vector<u8> second;
    // Each call builds its own scene, so equal images also show that the builder gives the same
    // result twice. The header argument is left out here, as it is optional.
    ASSERT_TRUE(PackCudaScene(MixedScene(), &first));
    ASSERT_TRUE(PackCudaScene(MixedScene(), &second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(dodo::hash::Fnv1a64(first.data(), first.size()), dodo::hash::Fnv1a64(second.data(), second.size()));
}

TEST(CudaPackedScene, AnInvalidSceneIsRefusedAndNothingIsTouched)
{
    const std::vector<u8> untouched{1, 2, 3};
    std::vector<u8> image = untouched;
    CudaPackedSceneHeader header;
    // A marker value: if a refused call wrote the header, 77 would be gone at the end.
    header.totalSize = 77;

    CudaHostScene cleared = OneActorScene();
    cleared.Clear();
    EXPECT_FALSE(PackCudaScene(cleared, &image, &header));
    CudaHostScene changed = OneActorScene();
    // The stored hash is not recomputed after this edit, unlike for the large scene below.
    changed.actors[0].purpose = 3;
    EXPECT_FALSE(PackCudaScene(changed, &image, &header));
    EXPECT_FALSE(PackCudaScene(OneActorScene(), nullptr, &header));
    EXPECT_EQ(image, untouched);
    EXPECT_EQ(header.totalSize, 77u);

    // Valid under larger limits, but more actors than the defaults allow.
    CudaHostScene large = OneActorScene();
    large.actors.resize(CudaSceneBuildLimits{}.maximumActors + 1);
    // With the hash brought up to date, the number of actors is the only thing left to refuse. The
    // wide limits prove it by accepting the same scene.
    large.deterministicHash = ComputeCudaHostSceneHash(large);
    CudaSceneBuildLimits wide;
    wide.maximumActors = CudaSceneBuildLimits{}.maximumActors + 1;
    ASSERT_TRUE(large.Valid(wide));
    EXPECT_FALSE(PackCudaScene(large, &image));
    EXPECT_EQ(image, untouched);
}

}  // namespace cuda_packed_scene_test
