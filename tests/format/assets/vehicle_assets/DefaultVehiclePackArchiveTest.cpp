/*
 * Checks the readers that fill a ReplayVehicleSourceDefinition from separate vehicle files, and
 * the graph and loader that find those files inside a pack. The reader tests build a file in
 * memory from a spec, pass it straight to its reader, and check both the return value and which
 * optional fields were set. The texture reader depends on an earlier step, since its result is
 * stored inside the material set. The pack tests go through VehiclePackTest, which registers a key
 * in a catalog, opens a pack built with that same key, and then resolves the graph or loads the
 * archive from it.
 */
#include "format/assets/vehicle_assets/DefaultVehiclePackArchive.h"
#include "format/assets/vehicle_assets/InstalledVehicleAssetGraph.h"
#include "format/assets/vehicle_assets/ReplayVehicleSourceBundle.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/InstalledPackKeyCatalog.h"
#include "support/pack/KeyCatalogWriter.h"
#include "support/vehicle/VehiclePackFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace default_vehicle_pack_archive_test {

using namespace DodoFormat;

using namespace vehicletest;

// Besides the plain fields, this covers the table that maps a natural id to a material index. Ids
// 4, 9 and 4 for materials 0, 1 and 2 must give entry 9 the value 1 and entry 4 the value 2.
TEST(VehicleMaterialSetTest, ReadsMaterialsAndTheNaturalIdTable)
{
    VehicleMaterialSetSpec spec = MakeMaterialSet(3);
    spec.materials[0].naturalId = 4;
    spec.materials[1].naturalId = 9;
    spec.materials[2].naturalId = 4;
    // With this reference material 1 must report that it uses no fake contact texture, while
    // material 0 keeps the reference from MakeMaterialSet and reports that it does.
    spec.materials[1].textureReference = 0xFFFFFFFF;
    // The extra bytes sit in the middle material, so material 2 reaches the table correctly only
    // if the reader steps over them by their exact length.
    spec.materials[1].skippable = {1, 2, 3};
    ReplayVehicleSourceDefinition vehicle;
    ASSERT_TRUE(ReadVehicleMaterialSet(BuildMaterialSetFile(spec), vehicle));
    ASSERT_TRUE(vehicle.materials.has_value());
    const auto& set = *vehicle.materials;
    ASSERT_EQ(set.materials.size(), 3u);
    const VehicleMaterialDefinition& m = set.materials[0];
    EXPECT_EQ(m.naturalId, 4u);
    // The expected values rise in the order x, w, y, z. They are all different, so a reader that
    // swaps two components fails here.
    EXPECT_EQ(m.blendableValues.x, 1.0f);
    EXPECT_EQ(m.blendableValues.w, 2.0f);
    EXPECT_EQ(m.blendableValues.y, 3.0f);
    EXPECT_EQ(m.blendableValues.z, 4.0f);
    EXPECT_EQ(m.fakeContactPeriodX, 0.5f);
    EXPECT_EQ(m.fakeContactPeriodZ, 0.25f);
    EXPECT_EQ(m.fakeContactSpeedScale, 1.5f);
    EXPECT_EQ(m.fakeContactDepthMax, 0.125f);
    EXPECT_EQ(m.feedbackSpeedDivisor, 8.0f);
    EXPECT_EQ(m.feedbackScale, 0.75f);
    EXPECT_TRUE(m.usesFakeContactTexture);
    EXPECT_FALSE(set.materials[1].usesFakeContactTexture);
    // One entry for each natural id from 0 to 30, which is why id 30 is accepted and id 31 refused
    // in the next test.
    ASSERT_EQ(set.materialIndexByNaturalId.size(), 31u);
    EXPECT_EQ(set.materialIndexByNaturalId[4], 2u);  // the later material wins
    EXPECT_EQ(set.materialIndexByNaturalId[9], 1u);
    // No material has id 5, yet its entry is 0, the same value an id owned by material 0 would
    // have. The table alone cannot tell the two apart.
    EXPECT_EQ(set.materialIndexByNaturalId[5], 0u);
    // Reading the set stores no pixels; ReadVehicleFakeContactTexture adds them later.
    EXPECT_FALSE(set.fakeContactTexture.has_value());
}

// Each case starts from a fresh definition and checks two things: the return value, and that a
// refused file leaves the materials unset.
TEST(VehicleMaterialSetTest, RefusesMalformedSets)
{
    // The spec is held by value, so a block can push a spec, change it and push it again without
    // altering the earlier case.
    struct Case {
        const char* what;
        VehicleMaterialSetSpec spec;
        bool accepted;
    };
    std::vector<Case> cases;
    cases.push_back({"31 materials", MakeMaterialSet(31), true});
    cases.push_back({"32 materials", MakeMaterialSet(32), false});
    {
        VehicleMaterialSetSpec none = MakeMaterialSet(0);
        cases.push_back({"no material", none, false});
    }
    {
        VehicleMaterialSetSpec s = MakeMaterialSet(3);
        // Node indexes must rise from one material to the next. The order 1, 3, 2 falls at the
        // last step and is refused, while 5, 9 below has gaps but still rises and is accepted.
        s.materials[1].nodeIndex = 3;
        s.materials[2].nodeIndex = 2;
        cases.push_back({"node indexes 1, 3, 2", s, false});
    }
    {
        VehicleMaterialSetSpec s = MakeMaterialSet(2);
        s.materials[0].nodeIndex = 5;
        s.materials[1].nodeIndex = 9;
        cases.push_back({"node indexes 5, 9", s, true});
    }
    {
        VehicleMaterialSetSpec s = MakeMaterialSet(1);
        s.materials[0].nodeIndex = 0;
        cases.push_back({"node index 0", s, false});
    }
    {
        VehicleMaterialSetSpec s = MakeMaterialSet(1);
        s.materials[0].naturalId = 31;
        cases.push_back({"natural id 31", s, false});
        s.materials[0].naturalId = 30;
        cases.push_back({"natural id 30", s, true});
    }
    {
        VehicleMaterialSetSpec s = MakeMaterialSet(1);
        // The first list lacks 0x0A03100F. The second contains it but repeats 0x0A031005, so
        // having each needed chunk present is not enough.
        s.materials[0].chunkOrder = {0x0A031004u, 0x0A031005u, 0x0A03100Eu};
        cases.push_back({"missing chunk", s, false});
        s.materials[0].chunkOrder = {0x0A031004u, 0x0A031005u, 0x0A03100Eu, 0x0A03100Fu, 0x0A031005u};
        cases.push_back({"repeated chunk", s, false});
    }
    {
        VehicleMaterialSetSpec s = MakeMaterialSet(1);
        s.materials[0].skippable = {1, 2, 3, 4};
        // The chunk holds four bytes but declares 100000, so skipping by the declared size would
        // leave the file.
        s.materials[0].skipSizeOverride = 100000;
        cases.push_back({"skippable chunk past the end", s, false});
    }
    {
        VehicleMaterialSetSpec s = MakeMaterialSet(1);
        s.materials[0].classId = 0x0A031001;
        cases.push_back({"material class", s, false});
    }
    {
        VehicleMaterialSetSpec s = MakeMaterialSet(1);
        s.fourthHeaderWord = 0;
        cases.push_back({"zero header word", s, false});
    }
    {
        VehicleMaterialSetSpec s = MakeMaterialSet(1);
        // The reader has to finish exactly at the end of the file; even a single zero byte left
        // over is refused.
        s.trailing = {0};
        cases.push_back({"byte after the end", s, false});
    }
    for (const Case& c : cases) {
        ReplayVehicleSourceDefinition vehicle;
        EXPECT_EQ(ReadVehicleMaterialSet(BuildMaterialSetFile(c.spec), vehicle), c.accepted) << c.what;
        EXPECT_EQ(vehicle.materials.has_value(), c.accepted) << c.what;
    }
}

TEST(VehicleMaterialSetTest, TruncatedFilesAreRefused)
{
    // The loop tries each proper prefix of a valid file, from no bytes up to one byte short. A cut
    // at any field boundary must therefore be noticed as well as a cut inside a field.
    const std::vector<u8> file = BuildMaterialSetFile(MakeMaterialSet(2));
    for (std::size_t size = 0; size < file.size(); ++size) {
        ReplayVehicleSourceDefinition vehicle;
        EXPECT_FALSE(ReadVehicleMaterialSet(std::vector<u8>(file.begin(), file.begin() + size), vehicle)) << size;
    }
}

TEST(VehicleWheelContactSettingsTest, ReadsTheFourWheels)
{
    auto wheels = DefaultWheels();
    // Raw values above 1 are accepted, not refused: axle 7 must still read as Front, and
    // killsLateral 3 must read as true.
    wheels[0].axle = 7;
    wheels[2].killsLateral = 3;
    ReplayVehicleSourceDefinition vehicle;
    ASSERT_TRUE(ReadVehicleWheelContactSettings(BuildWheelSettingsFile(wheels), vehicle));
    // The rear pair comes right wheel first, so index 2 is RearRight and index 3 is RearLeft.
    const VehicleWheelContactSettings expected[] = {
        {VehicleWheelSurfaceId::FrontLeft, true, VehicleWheelAxle::Front},
        {VehicleWheelSurfaceId::FrontRight, true, VehicleWheelAxle::Front},
        {VehicleWheelSurfaceId::RearRight, true, VehicleWheelAxle::Rear},
        {VehicleWheelSurfaceId::RearLeft, false, VehicleWheelAxle::Rear},
    };
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(vehicle.wheelContactSettings[i], expected[i]) << i;
    }
}

TEST(VehicleWheelContactSettingsTest, RefusesWrongNamesAndCounts)
{
    auto swapped = DefaultWheels();
    // Names are checked against their position. Index 2 stands for RearRight, and this name is not
    // accepted there.
    swapped[2].name = "RLSurf";
    ReplayVehicleSourceDefinition vehicle;
    EXPECT_FALSE(ReadVehicleWheelContactSettings(BuildWheelSettingsFile(swapped), vehicle));
    // The wheels read before the bad one stay.
    EXPECT_TRUE(vehicle.wheelContactSettings[1].has_value());
    // Wheels are stored one by one as they are read, so a caller must go by the return value and
    // not by the presence of a single wheel.
    EXPECT_FALSE(vehicle.wheelContactSettings[2].has_value());

    ReplayVehicleSourceDefinition other;
    EXPECT_FALSE(ReadVehicleWheelContactSettings(BuildWheelSettingsFile(DefaultWheels(), 3), other));
    const std::vector<u8> file = BuildWheelSettingsFile(DefaultWheels());
    EXPECT_FALSE(ReadVehicleWheelContactSettings(std::vector<u8>(file.begin(), file.end() - 10), other));
}

TEST(VehicleInitialParametersTest, ReadsTheLastFortyBytes)
{
    InitialParametersSpec spec;
    // The filler must not shift the values, because the block is located from the end of the file.
    spec.fillerSize = 64;
    ReplayVehicleSourceDefinition vehicle;
    ASSERT_TRUE(ReadVehicleInitialParameters(BuildInitialParametersFile(spec), vehicle));
    const VehicleInitialParameters& p = *vehicle.initialParameters;
    EXPECT_EQ(p.linearSpeedCap, 100.0f);
    EXPECT_EQ(p.reverseGearSpeedThreshold, 5.0f);
    EXPECT_EQ(p.waterBoxLocal.center.z, -0.25f);
    EXPECT_EQ(p.waterBoxLocal.halfExtents.y, 0.75f);

    InitialParametersSpec trailing;
    // Four bytes after the block mean it no longer ends the file. The reader must refuse that
    // instead of taking shifted values.
    trailing.trailingSize = 4;
    ReplayVehicleSourceDefinition refused;
    EXPECT_FALSE(ReadVehicleInitialParameters(BuildInitialParametersFile(trailing), refused));
    EXPECT_FALSE(refused.initialParameters.has_value());
    const std::vector<u8> file = BuildInitialParametersFile();
    EXPECT_FALSE(ReadVehicleInitialParameters(std::vector<u8>(file.begin(), file.end() - 1), refused));
}

TEST(VehicleFakeContactTextureTest, NeedsOneHundredTwentyEightSquareRgb)
{
    ReplayVehicleSourceDefinition vehicle;
    const std::vector<u8> good = BuildTga(128, 128, 24, PatternPixels(128, 128, 3));
    EXPECT_FALSE(ReadVehicleFakeContactTexture(good, vehicle));  // no material set yet
    // An empty material set is enough to give the texture a place to be stored.
    vehicle.materials.emplace();
    // Size and depth are tested apart: first the right size with 32 bits per pixel, then 24 bits
    // at 64 by 64.
    EXPECT_FALSE(ReadVehicleFakeContactTexture(BuildTga(128, 128, 32, PatternPixels(128, 128, 4)), vehicle));
    EXPECT_FALSE(ReadVehicleFakeContactTexture(BuildTga(64, 64, 24, PatternPixels(64, 64, 3)), vehicle));
    EXPECT_FALSE(vehicle.materials->fakeContactTexture.has_value());
    ASSERT_TRUE(ReadVehicleFakeContactTexture(good, vehicle));
    EXPECT_EQ(vehicle.materials->fakeContactTexture->rgbPixels, PatternPixels(128, 128, 3));
}

// Holds a key catalog and one open pack for the tests below. A test calls Open with the files it
// wants and then works on pack_.
class VehiclePackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testpack::KeyCatalogWriter writer;
        // Open builds its packs with the same MakePackKey(3). Change the number in both places, or
        // the catalog key no longer matches the pack.
        writer.AddPack(VehiclePackName, testpack::MakePackKey(3));
        const std::vector<u8> bytes = writer.Build();
        ASSERT_TRUE(catalog_.LoadFromMemory(bytes.data(), bytes.size()));
    }

    // Replaces bytes_ and opens pack_ on the new buffer. The result only says whether the pack
    // opened; missing or malformed vehicle files inside it show up later, when the graph is
    // resolved or the archive loaded.
    bool Open(const VehiclePackContent& content)
    {
        testpack::PackWriter writer;
        AddVehicleFiles(writer, content);
        bytes_ = writer.Build(testpack::MakePackKey(3));
        return pack_.OpenFromMemory(bytes_.data(), bytes_.size(), catalog_, VehiclePackName);
    }

    InstalledPackKeyCatalog catalog_;
    // Declared before pack_, so it is destroyed after it and the buffer handed over by pointer
    // outlives the pack.
    std::vector<u8> bytes_;
    CPlugFilePack pack_;
};

TEST_F(VehiclePackTest, ResolvesTheGraphAndLoadsEverything)
{
    ASSERT_TRUE(Open(VehiclePackContent{}));
    const auto graph = InstalledVehicleAssetGraph::ResolveFromPack(pack_);
    ASSERT_TRUE(graph.has_value());
    EXPECT_TRUE(InstalledVehicleAssetGraph::IsValid(*graph));
    EXPECT_EQ(graph->Node(0).path, VehicleRootPath);
    // Node 0 is the root and is checked by path alone; nodes 1 to 7 must also carry the class id
    // expected at their index.
    for (u32 i = 1; i < 8; ++i) {
        EXPECT_EQ(graph->Node(i).path, VehicleNodePath(i));
        EXPECT_EQ(graph->Node(i).classId, InstalledVehicleAssetGraph::ExpectedClassIds[i]);
    }
    EXPECT_EQ(graph->Node(3).identifier, "Car.Tuning.Gbx");

    // A successful load must print nothing, so any stray message fails the test.
    testing::internal::CaptureStderr();
    const auto data = DefaultVehiclePackArchive::LoadFromPack(pack_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->vehicle.initialParameters.has_value());
    EXPECT_TRUE(data->vehicle.HasCompleteWheelContactSettings());
    ASSERT_TRUE(data->vehicle.materials.has_value());
    ASSERT_TRUE(data->vehicle.materials->fakeContactTexture.has_value());
    // 128 * 128 pixels of 3 bytes each give 49152.
    EXPECT_EQ(data->vehicle.materials->fakeContactTexture->rgbPixels.size(), 49152u);
    EXPECT_EQ(data->tuning.gearedDrive.transmission.gearSpeedRatio, DefaultGearSpeedRatio());

    ReplayVehicleSourceBundle bundle;
    bundle.vehicle = data->vehicle;
    EXPECT_FALSE(bundle.HasRequiredAssets());  // the solid is not complete
}

TEST_F(VehiclePackTest, AMissingNodeLeavesNoGraph)
{
    VehiclePackContent content;
    // The pack itself still opens without this file. Resolving the graph is what fails, and the
    // load fails with it.
    content.omittedNode = 6;
    ASSERT_TRUE(Open(content));
    EXPECT_FALSE(InstalledVehicleAssetGraph::ResolveFromPack(pack_).has_value());
    EXPECT_FALSE(DefaultVehiclePackArchive::LoadFromPack(pack_).has_value());
    EXPECT_FALSE(InstalledVehicleAssetGraph().IsValid());
}

// Both the wheel file and the tuning are bad here. The tuning message on stderr is the proof that
// the loader went on after the wheel failure.
TEST_F(VehiclePackTest, AMalformedWheelFileStillRunsTheTuningLoad)
{
    VehiclePackContent content;
    auto wheels = DefaultWheels();
    wheels[2].name = "RLSurf";
    content.wheels = BuildWheelSettingsFile(wheels);
    CarTuningSpec tuning = CarTuningSpec::Complete();
    // Surface material 40 is out of range, and the chunk id and this number both appear in the
    // expected message.
    tuning.SetNatural(0x0A02900D, 0, 40);
    content.tuning = BuildTuningSetFile(tuning);
    ASSERT_TRUE(Open(content));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DefaultVehiclePackArchive::LoadFromPack(pack_).has_value());
    // The comparison is exact, so it also shows that the wheel failure prints no line of its own.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tuning archive chunk 0x0a02900d invalid surface material 40\n");
}

TEST_F(VehiclePackTest, ABadTextureOrTuningFailsTheLoad)
{
    VehiclePackContent badTexture;
    // A well-formed image of the wrong size, so the load fails on the texture rule and not on the
    // TGA format.
    badTexture.texture = BuildTga(64, 64, 24, PatternPixels(64, 64, 3));
    ASSERT_TRUE(Open(badTexture));
    EXPECT_FALSE(DefaultVehiclePackArchive::LoadFromPack(pack_).has_value());

    VehiclePackContent badTuning;
    CarTuningSpec tuning = CarTuningSpec::Complete();
    tuning.Remove(0x0A02905D);
    badTuning.tuning = BuildTuningSetFile(tuning);
    // A second pack with its own buffer leaves the fixture's pack_ and bytes_ as the texture case
    // left them.
    CPlugFilePack fresh;
    testpack::PackWriter writer;
    AddVehicleFiles(writer, badTuning);
    const std::vector<u8> bytes = writer.Build(testpack::MakePackKey(3));
    ASSERT_TRUE(fresh.OpenFromMemory(bytes.data(), bytes.size(), catalog_, VehiclePackName));
    EXPECT_FALSE(DefaultVehiclePackArchive::LoadFromPack(fresh).has_value());
}

TEST(ReplayVehicleSourceBundleTest, RequiresAWholeTexture)
{
    ReplayVehicleSourceBundle bundle;
    for (auto& settings : bundle.vehicle.wheelContactSettings) {
        // Default values are enough here, since the checks below must fail whatever the wheels
        // contain.
        settings.emplace();
    }
    bundle.vehicle.materials.emplace();
    bundle.vehicle.materials->fakeContactTexture.emplace();
    bundle.vehicle.materials->fakeContactTexture->rgbPixels.resize(49152);
    // Without a complete solid nothing is enough.
    EXPECT_FALSE(bundle.HasRequiredAssets());
    EXPECT_FALSE(bundle.IsComplete());
}

}  // namespace default_vehicle_pack_archive_test
