/*
 * Checks how the vehicle and environment configuration is packed into a byte image, and how the
 * device holder uploads it. A fixed header of 1728 bytes comes first, followed by ten sections at
 * offsets that are multiples of 16. Unlike plain copying, packing also sorts the collision shapes
 * by traversal order, rewrites their parent links to match, and clears padding bytes inside
 * records. Configurations are checked before anything is written, so a refusal leaves the outputs
 * alone. The upload test relies on the same order: pack first, then turn to the device, if the
 * build has one.
 */
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"

#include "engine/game/vehicle_definition/VehicleFakeContactTextureDefinition.h"
#include "simulation/gpu_layouts/CudaDeviceStaticConfiguration.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cuda_packed_static_configuration_test {

using namespace vantorel::simulation;

// Lets the tests walk the header's sections by index. It depends on the section fields lying back
// to back with curveKeys first, so a field added or moved there also changes the stride table in
// the default test.
const CudaStaticConfigurationSection* Sections(const CudaPackedStaticConfigurationHeader& header)
{
    return &header.curveKeys;
}

// Shapes 0 (root), 1 (parent 0), 2 (parent 1), 3 (parent 0), 4 (root) with
// the traversal orders of their post-order walk.
CudaHostStaticConfiguration FiveShapes()
{
    CudaHostStaticConfiguration configuration;
    const u32 parents[] = {CudaNoShapeIndex, 0, 1, 0, CudaNoShapeIndex};
    // Children come before their parent: the walk visits 2, 1, 3, 0, 4. Shape 0 is therefore
    // fourth and gets 3, while shape 2 is first and gets 0.
    const u32 traversal[] = {3, 1, 0, 2, 4};
    for (u32 i = 0; i < 5; ++i) {
        CudaVehicleCollisionShape shape;
        shape.parentShapeIndex = parents[i];
        shape.archiveOrder = i;
        shape.traversalOrder = traversal[i];
        // Marks each shape with its own index, so the reorder test can tell that the whole record
        // moved and not just its order fields.
        shape.localBounds.center.x = static_cast<float>(i);
        configuration.collisionShapes.push_back(shape);
    }
    return configuration;
}

TEST(CudaPackedStaticConfiguration, TheDefaultConfigurationIsItsHeaderAlone)
{
    std::vector<u8> image;
    CudaPackedStaticConfigurationHeader header;
    ASSERT_TRUE(PackCudaStaticConfiguration(CudaHostStaticConfiguration{}, &image, &header));
    ASSERT_EQ(image.size(), 1728u);
    EXPECT_EQ(header.totalSize, 1728u);
    EXPECT_EQ(header.headerSize, 1728u);
    EXPECT_EQ(header.schemaVersion, 2u);
    EXPECT_EQ(std::memcmp(image.data(), "FCADUCZK", 8), 0);
    // Record sizes in the order of the header's section fields.
    const u32 strides[] = {8, 4, 148, 48, 4, 1, 24, 1, 1, 16};
    // 1728 is already a multiple of 16, so the empty sections start right at the header's end
    // without padding.
    for (u32 s = 0; s < 10; ++s) {
        EXPECT_EQ(Sections(header)[s].offset, 1728u) << s;
        EXPECT_EQ(Sections(header)[s].count, 0u) << s;
        EXPECT_EQ(Sections(header)[s].stride, strides[s]) << s;
    }
    EXPECT_EQ(header.zoneLinearDampingCoefficient, 1.0f);
    EXPECT_EQ(header.initialParameters.waterBoxLocal.halfExtents.x, -1.0f);
}

TEST(CudaPackedStaticConfiguration, ATextureAndFiveRemapEntriesLieAtTheirAlignedOffsets)
{
    CudaHostStaticConfiguration configuration;
    configuration.fakeContactTextureRgb.assign(VehicleFakeContactTexturePixelBytes, 9);
    configuration.materialIndexByNaturalId = {0, 1, 2, 3, 4};
    std::vector<u8> image;
    CudaPackedStaticConfigurationHeader header;
    ASSERT_TRUE(PackCudaStaticConfiguration(configuration, &image, &header));
    // Five entries of 4 bytes end at 1748, which rounds up to 1760 for the texture. Its 49152
    // bytes end at 50912, again a multiple of 16, so the empty sections after it need no gap.
    EXPECT_EQ(header.materialIndexByNaturalId.offset, 1728u);
    EXPECT_EQ(header.materialIndexByNaturalId.count, 5u);
    EXPECT_EQ(header.fakeContactTextureRgb.offset, 1760u);
    EXPECT_EQ(header.fakeContactTextureRgb.count, 49152u);
    for (const auto* later : {&header.forceFields, &header.waterOccupancy, &header.waterPlaneIndices,
                              &header.waterPlanes}) {
        EXPECT_EQ(later->offset, 50912u);
        EXPECT_EQ(later->count, 0u);
    }
    EXPECT_EQ(header.totalSize, 50912u);
    ASSERT_EQ(image.size(), 50912u);
    // The twelve bytes between the last remap entry and the texture.
    for (u32 gap = 1748; gap < 1760; ++gap) {
        EXPECT_EQ(image[gap], 0) << gap;
    }
    // The first texture byte shows that the section really begins where the header says.
    EXPECT_EQ(image[1760], 9);
}

TEST(CudaPackedStaticConfiguration, ShapesAreStoredInTraversalOrderWithParentsAsPositions)
{
    std::vector<u8> image;
    CudaPackedStaticConfigurationHeader header;
    ASSERT_TRUE(PackCudaStaticConfiguration(FiveShapes(), &image, &header));
    ASSERT_EQ(header.collisionShapes.count, 5u);
    // Entry k is the original index of the shape stored at position k, which is the walk 2, 1, 3,
    // 0, 4.
    const u32 archive[] = {2, 1, 3, 0, 4};
    // Parents are positions in the sorted section, not original indices. Shape 2 comes first and
    // its parent 1 sits at position 1; shapes 1 and 3 both point to shape 0, now at position 3.
    // Roots keep the no-shape marker.
    const u32 parents[] = {1, 3, 3, CudaNoShapeIndex, CudaNoShapeIndex};
    for (u32 k = 0; k < 5; ++k) {
        CudaVehicleCollisionShape shape;
        // The image is a plain byte buffer, so the record is copied out rather than read through a
        // cast pointer.
        std::memcpy(&shape, image.data() + header.collisionShapes.offset + k * sizeof shape, sizeof shape);
        EXPECT_EQ(shape.archiveOrder, archive[k]) << k;
        EXPECT_EQ(shape.traversalOrder, k) << k;
        EXPECT_EQ(shape.parentShapeIndex, parents[k]) << k;
        EXPECT_EQ(shape.localBounds.center.x, static_cast<float>(archive[k])) << k;
    }
}

TEST(CudaPackedStaticConfiguration, GapsAreZeroWhateverTheRecordsHeld)
{
    CudaHostStaticConfiguration configuration;
    // Filling the raw bytes also sets the padding, which assigning the fields one by one would not
    // reliably do. A packer that copied whole records would carry the 0xFF through.
    std::memset(static_cast<void*>(&configuration.tuning), 0xFF, sizeof configuration.tuning);
    std::memset(static_cast<void*>(&configuration.wheels), 0xFF, sizeof configuration.wheels);
    // Curves filled with 0xFF would name bad slices and modes and the configuration would be
    // refused, so they go back to their defaults.
    for (CudaTuningCurve& curve : configuration.tuning.curves) {
        curve = {};
    }
    for (CudaTransmissionArray& slice : configuration.tuning.gearedDrive.transmissionArrays) {
        slice = {};
    }
    VehicleMaterialDefinition material;
    std::memset(static_cast<void*>(&material), 0xFF, sizeof material);
    configuration.materials = {material, material};
    std::vector<u8> image;
    ASSERT_TRUE(PackCudaStaticConfiguration(configuration, &image));
    // Counted from byte 132 of the image, the padding lies at 133 to 135 and 277 to 279, that is
    // at image bytes 265 to 267 and 409 to 411.
    for (const u32 gap : {132u + 133, 132u + 134, 132u + 135, 132u + 277, 132u + 278, 132u + 279}) {
        EXPECT_EQ(image[gap], 0) << gap;
    }
    for (u32 w = 0; w < 4; ++w) {
        // Wheel records are 84 bytes apart from byte 1176, so the last one starts at 1428. Each
        // has one gap byte at 3 and three at its end.
        const u32 wheel = 1176 + 84 * w;
        for (const u32 gap : {wheel + 3, wheel + 81, wheel + 82, wheel + 83}) {
            EXPECT_EQ(image[gap], 0) << gap;
        }
    }
    CudaPackedStaticConfigurationHeader header;
    // The header is read back from the image, since the pack call above did not ask for a copy.
    std::memcpy(&header, image.data(), sizeof header);
    for (u32 m = 0; m < 2; ++m) {
        const std::size_t record = header.materials.offset + 48 * m;
        // Byte 44 is the last one holding a value and must keep its 0xFF. Only the three bytes
        // after it, which fill the record up to 48, are cleared.
        EXPECT_EQ(image[record + 44], 0xFF);
        for (u32 gap = 45; gap < 48; ++gap) {
            EXPECT_EQ(image[record + gap], 0) << gap;
        }
    }
}

TEST(CudaPackedStaticConfiguration, PackingIsAPureFunctionAndEchoesTheHash)
{
    CudaHostStaticConfiguration configuration = FiveShapes();
    // An arbitrary number is accepted and passed on, so packing does not compare this hash with
    // the contents.
    configuration.deterministicHash = 0x1234;
    configuration.forceFields.push_back({CudaForceFieldType::Ball, {1, 2, 3}, 4.0f, 5.0f});
    std::vector<u8> first;
    std::vector<u8> second;
    CudaPackedStaticConfigurationHeader header;
    ASSERT_TRUE(PackCudaStaticConfiguration(configuration, &first, &header));
    ASSERT_TRUE(PackCudaStaticConfiguration(configuration, &second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(header.deterministicHash, 0x1234u);
}

TEST(CudaPackedStaticConfiguration, AnInvalidConfigurationIsRefusedAndNothingIsTouched)
{
    // Starts from a default configuration, which packs without error, and applies one change, so
    // each entry below is refused because of that change.
    auto changed = [](auto change) {
        CudaHostStaticConfiguration configuration;
        change(configuration);
        return configuration;
    };
    // The cases cover a wrong schema number, lengths that do not fit, slices pointing past empty
    // vectors, and shape links that break the tree, such as a shape being its own parent or two
    // sharing an archive order.
    const CudaHostStaticConfiguration invalid[] = {
        changed([](auto& c) { c.schemaVersion = 3; }),
        changed([](auto& c) { c.fakeContactTextureRgb.assign(100, 1); }),
        changed([](auto& c) { c.tuning.curves[4] = {0, 1, 0, 0}; }),
        changed([](auto& c) { c.tuning.curves[4].interpolation = 2; }),
        changed([](auto& c) { c.tuning.curves[4].reserved = 2; }),
        changed([](auto& c) { c.transmissionValues = {1.0f}; c.transmissionArrays[0] = {0, 1}; }),
        changed([](auto& c) { c.waterOccupancy = {1}; }),
        changed([](auto& c) { c.water.present = 1; c.water.dimensions = {4, 3}; c.waterOccupancy.assign(11, 0); }),
        changed([](auto& c) {
            // A grid of 4 by 3 needs 12 cells. The occupancy has them, so the 11 plane indices are
            // the cause of the refusal.
            c.water.present = 1;
            c.water.dimensions = {4, 3};
            c.waterOccupancy.assign(12, 0);
            c.waterPlaneIndices.assign(11, 0);
        }),
        changed([](auto& c) { c = FiveShapes(); c.collisionShapes[1].parentShapeIndex = 1; }),
        changed([](auto& c) { c = FiveShapes(); c.collisionShapes[1].archiveOrder = 0; }),
        changed([](auto& c) { c = FiveShapes(); c.collisionShapes[1].wheelIndex = 4; }),
        changed([](auto& c) { c.curveKeys.resize(4097); }),
    };
    for (std::size_t i = 0; i < std::size(invalid); ++i) {
        // Fresh markers for each case, so a write made by one refused call cannot hide behind
        // another.
        const std::vector<u8> untouched{7};
        std::vector<u8> image = untouched;
        CudaPackedStaticConfigurationHeader header;
        header.totalSize = 3;
        EXPECT_FALSE(invalid[i].Valid()) << i;
        EXPECT_FALSE(PackCudaStaticConfiguration(invalid[i], &image, &header)) << i;
        EXPECT_EQ(image, untouched) << i;
        EXPECT_EQ(header.totalSize, 3u) << i;
    }
    EXPECT_FALSE(PackCudaStaticConfiguration(CudaHostStaticConfiguration{}, nullptr));

    // The counterpart of the water cases above: with 12 occupancy entries and no plane indices the
    // same grid is accepted, so it is the lengths that matter and not the presence of water.
    const CudaHostStaticConfiguration wet = changed([](auto& c) {
        c.water.present = 1;
        c.water.dimensions = {4, 3};
        c.waterOccupancy.assign(12, 0);
    });
    EXPECT_TRUE(wet.Valid());
}

TEST(CudaDeviceStaticConfiguration, UploadPacksFirstAndHoldsNothingWithoutADevice)
{
    CudaDeviceStaticConfiguration device;
    CudaHostStaticConfiguration invalid;
    invalid.schemaVersion = 1;
    // Packing fails before the device comes into play, so the message is the same in both kinds of
    // build and the byte count stays 0.
    CudaStaticConfigurationTransferMetrics metrics = device.Upload(invalid);
    EXPECT_FALSE(metrics.success);
    EXPECT_EQ(metrics.diagnostic, "CUDA static configuration packing failed");
    EXPECT_EQ(metrics.hostPackedBytes, 0u);

    CudaHostStaticConfiguration valid;
    valid.deterministicHash = 99;
    metrics = device.Upload(valid);
    // The packed size is reported even if the upload itself then fails or is not available.
    EXPECT_EQ(metrics.hostPackedBytes, 1728u);
#if VANTOREL_WITH_CUDA
    // Only a machine with a working device gets here. The early return is needed because the
    // checks at the end expect an empty holder.
    if (metrics.success) {
        EXPECT_TRUE(device.Ready());
        EXPECT_EQ(device.ConfigurationHash(), 99u);
        EXPECT_EQ(device.DeviceBytes(), 1728u);
        EXPECT_EQ(metrics.diagnostic, "CUDA immutable vehicle and environment configuration uploaded");
        return;
    }
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the runtime's own wording open.
    EXPECT_EQ(metrics.diagnostic.rfind("CUDA scene upload failed: ", 0), 0u) << metrics.diagnostic;
#else
    EXPECT_EQ(metrics.diagnostic, "CUDA static configuration upload unavailable in a CPU-only build");
#endif
    EXPECT_FALSE(metrics.success);
    EXPECT_FALSE(device.Ready());
    // The hash 99 of the configuration is not kept when its upload fails.
    EXPECT_EQ(device.ConfigurationHash(), 0u);
    EXPECT_EQ(device.DeviceData(), nullptr);
    CudaDeviceStaticConfiguration moved = std::move(device);
    EXPECT_FALSE(moved.Ready());
}

}  // namespace cuda_packed_static_configuration_test
