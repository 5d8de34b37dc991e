/*
 * Turns model records and the solids they name into scene models. A test adds records, then Build
 * queues their paths, reads the files into the archive and builds the collection from the archive
 * and the records. The archive needs both the pack and the key table before this can succeed. The
 * tests cover how a purpose is chosen from the path and scene object, when records share one
 * solid, and how missing pieces differ from a failed build.
 */
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/loading/PackEntryCandidates.h"
#include "format/static_solid/loading/StaticSolidArchiveLoading.h"
#include "format/static_solid/loading/StaticSolidAssetKeyTable.h"
#include "format/static_solid/loading/StaticSolidNameQueues.h"
#include "format/static_solid/loading/StaticSolidPendingNames.h"
#include "format/static_solid/scene_building/StaticSceneBuilding.h"
#include "support/block_info/BlockInfoFiles.h"
#include "support/pack/OpenedPack.h"
#include "support/static_solid/SolidTreeFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace static_scene_building_test {

using namespace DodoFormat;

std::string SolidPath(const std::string& name)
{
    return "Env\\Media\\Solid\\" + name + ".Solid.Gbx";
}

// Model records over solids of a pack, built into a scene without placements.
class StaticSceneBuildingTest : public ::testing::Test {
protected:
    // Four files hold the same solid, a root with one named child that both carry the same shape.
    // Differences between models can therefore come only from the path or the record. The files
    // are written before the pack is opened, and the candidates are listed from the opened pack.
    void SetUp() override
    {
        solidtest::SolidTree root;
        solidtest::GeometryShape shape;
        shape.mesh = solidtest::FlatSquareMesh(0.0f, 0.0f, 4.0f, 0.0f);
        root.shape = shape;
        solidtest::SolidTree named;
        named.name = "Part";
        named.shape = shape;
        root.children.push_back(named);
        for (const char* name : {"Island", "DecorationTerrain", "Sky", "Props"}) {
            solidtest::AddStaticSolidFile(writer_, SolidPath(name), solidtest::SolidFileOfTrees(root));
        }
        opened_ = testpack::OpenPack(writer_, "Env");
        ASSERT_NE(opened_, nullptr);
        ASSERT_TRUE(ListPackEntryCandidates(opened_->pack, candidates_));
    }

    // The x translation is the number of records already added, so record i sits at x = i. The
    // tests use this to tell which record a model was built from.
    void Record(const std::string& path, const std::string& sceneObject = "", std::optional<u32> variant = {})
    {
        StaticSolidModelRecord record;
        GmIso4 location;
        location.SetIdentity();
        location.translation.x = static_cast<float>(models_.Count());
        ASSERT_TRUE(record.Assign(&location, variant, sceneObject, path, std::nullopt));
        ASSERT_TRUE(models_.Add(std::move(record)));
    }

    bool Build()
    {
        archive_.SetPack(&opened_->pack);
        archive_.SetKeyTable(&keys_);
        StaticSolidPendingNames names;
        // The names must be queued before the read, since the read works from that list. Both
        // steps can fail without the scene builder being reached.
        if (!QueueModelListNames(models_, names) ||
            !ReadStaticSolidArchiveNodes(&names, &candidates_, &archive_, &models_, nullptr)) {
            return false;
        }
        return BuildStaticSceneModels(archive_, models_, placements_, collection_);
    }

    testpack::PackWriter writer_;
    // Declared before the archive, which is given a pointer to this pack, so that the pack is
    // destroyed after it.
    std::unique_ptr<testpack::OpenedPack> opened_;
    PackEntryCandidateList candidates_;
    StaticSolidArchive archive_;
    StaticSolidAssetKeyTable keys_;
    StaticSolidModelList models_;
    ReplaySceneBlockPlacements placements_;
    StaticSceneModelCollection collection_;
};

TEST_F(StaticSceneBuildingTest, PurposesComeFromThePathsLowerCasedWords)
{
    Record(SolidPath("Island"));
    Record(SolidPath("DecorationTerrain"));
    Record(SolidPath("Sky"));
    Record(SolidPath("Props"));
    Record(SolidPath("Props"), "Lamp");
    Record(SolidPath("Sky"), "Lamp");
    ASSERT_TRUE(Build());
    // The second path contains both decoration and terrain, and terrain wins. A scene object turns
    // Props from Environment into Generated, but Sky stays Decoration with or without one.
    const StaticScenePurpose expected[] = {StaticScenePurpose::Terrain,     StaticScenePurpose::Terrain,
                                           StaticScenePurpose::Decoration,  StaticScenePurpose::Environment,
                                           StaticScenePurpose::Generated,   StaticScenePurpose::Decoration};
    const std::vector<StaticSceneModel>& models = collection_.Models();
    ASSERT_EQ(models.size(), std::size(expected));
    for (std::size_t i = 0; i < models.size(); ++i) {
        EXPECT_EQ(models[i].Purpose(), expected[i]) << i;
        // Models come out in the order of their records, which the translation and the path
        // confirm.
        EXPECT_EQ(models[i].WorldIso().translation.x, static_cast<float>(i));
        EXPECT_EQ(models[i].Provenance().descriptorPath, models_.Records()[i].path);
    }
    EXPECT_EQ(models[4].Provenance().sceneObjectId, "Lamp");
    EXPECT_TRUE(collection_.IsComplete());
}

TEST_F(StaticSceneBuildingTest, RecordsOfOnePathShareTheirSolidUnlessTheyNameAVariant)
{
    Record(SolidPath("Props"));
    Record(SolidPath("Props"));
    // A warp gets a solid of its own although it has the same path as the first two records and no
    // variant.
    Record(SolidPath("Props"), "Warp");
    // Node 4 of the file is the named child tree.
    Record(SolidPath("Props"), "", 4);
    ASSERT_TRUE(Build());
    const std::vector<StaticSceneModel>& models = collection_.Models();
    ASSERT_EQ(models.size(), 4u);
    EXPECT_EQ(models[0].Prototype().Solid(), models[1].Prototype().Solid());
    EXPECT_NE(models[2].Prototype().Solid(), models[0].Prototype().Solid());
    EXPECT_NE(models[3].Prototype().Solid(), models[0].Prototype().Solid());
    EXPECT_EQ(models[3].Provenance().componentIndex, 4u);
    // The variant starts the solid at the child, which has no children of its own, while the full
    // solid still has that one child under its root.
    EXPECT_EQ(models[3].Prototype().Solid()->CollisionTree()->GetChildCount(), 0u);
    EXPECT_EQ(models[0].Prototype().Solid()->CollisionTree()->GetChildCount(), 1u);
}

TEST_F(StaticSceneBuildingTest, MissingPiecesOnlyMarkTheSceneIncomplete)
{
    Record(SolidPath("Props"));
    Record(SolidPath("Absent"));
    // The file exists but has no usable node 77. This record and the one for the absent file are
    // both dropped, which leaves one model out of three and a successful build.
    Record(SolidPath("Props"), "", 77);
    ASSERT_TRUE(Build());
    EXPECT_EQ(collection_.Models().size(), 1u);
    EXPECT_FALSE(collection_.IsComplete());
    // Without the key table the build itself fails. The model built a moment ago must be gone too,
    // so a caller does not find an old scene after a failure.
    archive_.SetKeyTable(nullptr);
    EXPECT_FALSE(BuildStaticSceneModels(archive_, models_, placements_, collection_));
    EXPECT_TRUE(collection_.Empty());
}

}  // namespace static_scene_building_test
