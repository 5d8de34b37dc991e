/*
 * Exercises the owner of a scene's device copy, from packing on the host through upload to moving
 * and release. A scene that cannot be packed stops before the upload, and a failed upload must
 * leave the owner empty while still reporting the packed size. Expectations differ between builds
 * with and without CUDA, and a CUDA build accepts a failed upload as well as a successful one.
 */
#include "simulation/gpu_layouts/CudaDeviceScene.h"

#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaSceneBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace cuda_device_scene_test {

using namespace vantorel::simulation;

// Builds a small scene that packs: cell g has a subtree count of 1 and group g holds the pair {g,
// 1}. The hash is computed last, because editing the scene afterwards would leave it describing
// older content.
CudaHostScene SmallValidScene()
{
    CudaHostScene scene;
    scene.actors.resize(2);
    scene.accelerationCells.resize(5);
    for (u32 g = 0; g < 5; ++g) {
        scene.accelerationCells[g].subtreeEntryCount = 1;
        scene.accelerationGroups[g] = {g, 1};
    }
    scene.deterministicHash = ComputeCudaHostSceneHash(scene);
    return scene;
}

TEST(CudaDeviceScene, AnUnpackableSceneReportsThePackingFailure)
{
    CudaDeviceScene device;
    const CudaSceneTransferMetrics metrics = device.Upload(CudaHostScene{});
    EXPECT_FALSE(metrics.success);
    EXPECT_EQ(metrics.diagnostic, "CUDA scene packing failed or exceeded layout bounds");
    // No packed bytes and no packing time are reported when packing fails.
    EXPECT_EQ(metrics.hostPackedBytes, 0u);
    EXPECT_EQ(metrics.packMilliseconds, 0.0);
    EXPECT_FALSE(device.Ready());
    EXPECT_EQ(device.SceneHash(), 0u);
}

TEST(CudaDeviceScene, AValidSceneIsPackedAndUploadedOrReportedUnavailable)
{
    const CudaHostScene scene = SmallValidScene();
    std::vector<u8> image;
    // Packs the scene separately to learn the byte count that the upload metrics must match.
    ASSERT_TRUE(PackCudaScene(scene, &image));
    CudaDeviceScene device;
    const CudaSceneTransferMetrics metrics = device.Upload(scene);
    EXPECT_EQ(metrics.hostPackedBytes, image.size());
    EXPECT_GE(metrics.packMilliseconds, 0.0);
#if VANTOREL_WITH_CUDA
    if (metrics.success) {
        EXPECT_TRUE(device.Ready());
        EXPECT_EQ(device.DeviceBytes(), image.size());
        EXPECT_EQ(device.SceneHash(), scene.deterministicHash);
        EXPECT_EQ(metrics.diagnostic, "CUDA immutable scene uploaded");
        // Moving hands over the device copy, so the source must stop being ready and its hash must
        // drop to 0.
        CudaDeviceScene moved = std::move(device);
        EXPECT_TRUE(moved.Ready());
        EXPECT_FALSE(device.Ready());
        EXPECT_EQ(device.SceneHash(), 0u);
        return;
    }
    // Searching with rfind from position 0 matches only at the start, so this checks the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(metrics.diagnostic.rfind("CUDA scene upload failed: ", 0), 0u) << metrics.diagnostic;
#else
    EXPECT_EQ(metrics.diagnostic, "CUDA scene upload unavailable in a CPU-only build");
#endif
    // Reached after any failed upload, in either build.
    EXPECT_FALSE(metrics.success);
    EXPECT_EQ(metrics.deviceBytes, 0u);
    EXPECT_FALSE(device.Ready());
    EXPECT_EQ(device.DeviceBytes(), 0u);
    EXPECT_EQ(device.SceneHash(), 0u);
    EXPECT_EQ(device.DeviceData(), nullptr);
}

TEST(CudaDeviceScene, MovingAnEmptyOwnerLeavesBothEmpty)
{
    CudaDeviceScene source;
    CudaDeviceScene target = std::move(source);
    // Assigning an owner to itself keeps what it holds.
    CudaDeviceScene& same = target;
    target = std::move(same);
    EXPECT_FALSE(source.Ready());
    EXPECT_FALSE(target.Ready());
    EXPECT_EQ(target.DeviceBytes(), 0u);
}

#if VANTOREL_WITH_CUDA
// Each call lacks something different: the source, the size, then the output slot. The last also
// passes no diagnostic string, which must be tolerated.
TEST(CudaSceneBytes, AnIncompleteRequestIsRefusedWithoutTouchingTheDevice)
{
    const u8 byte = 7;
    void* slot = nullptr;
    std::string diagnostic;
    EXPECT_FALSE(UploadCudaSceneBytes(nullptr, 1, &slot, nullptr, &diagnostic));
    EXPECT_EQ(diagnostic, "invalid CUDA scene upload request");
    diagnostic.clear();
    EXPECT_FALSE(UploadCudaSceneBytes(&byte, 0, &slot, nullptr, &diagnostic));
    EXPECT_EQ(diagnostic, "invalid CUDA scene upload request");
    EXPECT_FALSE(UploadCudaSceneBytes(&byte, 1, nullptr, nullptr, nullptr));
    EXPECT_EQ(slot, nullptr);
    // Releasing a null pointer has to be harmless, as an empty owner has nothing to free.
    ReleaseCudaSceneBytes(nullptr);
}
#endif

}  // namespace cuda_device_scene_test
