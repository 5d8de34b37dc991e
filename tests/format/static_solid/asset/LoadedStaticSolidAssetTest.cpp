/*
 * Builds trees, surfaces and materials from archive records and checks the objects that result.
 * The fixture writes records straight into the pools of archive_, the way readers would leave
 * them, and asset_.Load then turns them into trees that can be looked up by archive node or by
 * key. Nodes refer to each other only through keys, so a test describes a model by choosing
 * reference numbers and adding link records between them. Material remaps and warp flags are
 * applied after loading, mostly to an instance copied from the loaded tree. The last test decodes
 * packed tangents and needs no archive.
 */
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/surface/CPlugSurfaceMaterialLibrary.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/resources/material/MaterialSurfaceDefinitionFormatAccess.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/asset/ArchiveVisualDecoding.h"
#include "format/static_solid/asset/LoadedStaticSolidAsset.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>

namespace loaded_static_solid_asset_test {

using namespace DodoFormat;

constexpr u32 TreeClass = 0x0904F000u;
constexpr u32 SurfaceClass = 0x0900C000u;
constexpr u32 MaterialClass = 0x09079000u;

// The arguments are the other way round from the key's own fields: the reference comes first, and
// the archive node, which is 0 in all these tests, comes last.
StaticSolidNodeKey Key(u32 ref, u32 node = 0)
{
    return {node, ref};
}

// Pools filled by hand: what the readers would leave for one file.
class LoadedStaticSolidAssetTest : public ::testing::Test {
protected:
    // Naming P at the call fixes the record type, which is what allows callers to pass a braced
    // list. The record goes straight to its pool and not through an ArchivePoolWriter.
    template <ArchivePool P>
    void Add(StaticSolidArchiveObjectPools::RecordOf<P> record)
    {
        ASSERT_TRUE(archive_.Pools().Pool<P>().Add(std::move(record)));
    }

    // Without an id the record keeps its default id fields; with one, hasId has to be set together
    // with it.
    void Node(u32 ref, u32 classId, const char* id = nullptr)
    {
        ArchiveNodeInstanceRecord node;
        node.key = Key(ref);
        node.classId = classId;
        if (id != nullptr) {
            node.hasId = 1;
            node.id = CMwId::CreateFromLocalName(id);
        }
        Add<ArchivePool::NodeInstances>(node);
    }

    // A tree with a surface whose geometry has the shape kind and whose one
    // slot holds the material.
    void SurfacedTree(u32 tree, u32 kind, u16 localMaterial, std::optional<u32> material)
    {
        // One call uses three reference numbers in a row: the tree, its surface and the surface's
        // geometry. SurfacedTree(1, ...) takes 1 to 3, which is why the materials in these tests
        // use numbers from 9 upwards.
        Node(tree, TreeClass);
        Node(tree + 1, SurfaceClass);
        Add<ArchivePool::TreeSurfaceLinks>({Key(tree), Key(tree + 1)});
        Add<ArchivePool::Surfaces>({Key(tree + 1), Key(tree + 2), 1, 0, 0});
        ArchiveSurfaceGeometryRecord geometry;
        geometry.key = Key(tree + 2);
        geometry.shapeKind = kind;
        geometry.localMaterial = localMaterial;
        Add<ArchivePool::SurfaceGeometries>(geometry);
        ArchiveSurfaceMaterialRecord slot;
        slot.key = Key(tree + 1);
        slot.referenced = material.has_value() ? 1 : 0;
        // An unreferenced slot gets an empty key and is left with only the bare surface material
        // id, which is set in both cases.
        slot.material = material.has_value() ? Key(*material) : StaticSolidNodeKey{};
        slot.surfaceMaterialId = 9;
        Add<ArchivePool::SurfaceMaterials>(slot);
    }

    // A material needs a node instance and a material record under the same key. The dirt remap is
    // added only when an id for it is given.
    void Material(u32 ref, u32 surfaceId, std::optional<u32> dirtId)
    {
        Node(ref, MaterialClass);
        ArchiveMaterialRecord record;
        record.key = Key(ref);
        record.definition.material.surface = MaterialSurfaceDefinitionFormatAccess::FromMaterialFlags(surfaceId);
        if (dirtId.has_value()) {
            MaterialAssetDefinition dirt;
            dirt.surface = MaterialSurfaceDefinitionFormatAccess::FromMaterialFlags(*dirtId);
            record.definition.remaps.terrainModifierDirt = dirt;
        }
        Add<ArchivePool::Materials>(record);
    }

    // Links archive node reference 0 to the tree, which makes it the tree that
    // TreeOfArchiveNode(0) returns.
    void Solid(u32 tree)
    {
        Add<ArchivePool::SolidTreeLinks>({Key(0), Key(tree), 0});
    }

    StaticSolidArchive archive_;
    LoadedStaticSolidAsset asset_;
};

TEST_F(LoadedStaticSolidAssetTest, ArchiveShapesKeepOnlyTheirLocalMaterial)
{
    Material(9, 4, std::nullopt);
    // Shape kind 0 is built as a sphere. The local material 3 is an index kept on the shape, while
    // 9 is the reference of the material node in the surface's slot.
    SurfacedTree(1, 0, 3, 9);
    Solid(1);
    ASSERT_TRUE(asset_.Load(archive_));
    CPlugTree* root = asset_.Trees().TreeOfArchiveNode(0);
    ASSERT_NE(root, nullptr);
    const CPlugSurface* surface = CPlugSurface::Of(root->Surface());
    ASSERT_NE(surface, nullptr);
    const auto* sphere = dynamic_cast<const GmSurfSphere*>(surface->Geometry());
    ASSERT_NE(sphere, nullptr);
    // The geometry record carried a shape kind and a local material but no dimensions, so the
    // radius stays 0.
    EXPECT_EQ(sphere->radius, 0.0f);
    EXPECT_EQ(sphere->material.Index(), 3u);
    ASSERT_EQ(surface->MaterialCount(), 1u);
    EXPECT_EQ(surface->MaterialAt(0)->SurfaceMaterialId(), EPlugSurfaceMaterialId_Metal);
    // Loading again starts from nothing.
    ASSERT_TRUE(asset_.Load(archive_));
    // A second load that kept the old trees would count 2 here.
    EXPECT_EQ(asset_.Trees().TreeCount(), 1u);
}

TEST_F(LoadedStaticSolidAssetTest, UnbuildableSurfacesFailTheWholeLoad)
{
    struct Case {
        const char* what;
        u32 kind;
        std::optional<u32> material;
    };
    // The first case fails because of its shape kind. The second has a buildable shape, but its
    // slot refers to node 12, for which no record was added.
    const Case cases[] = {{"a polygon shape", 5, std::nullopt}, {"a slot naming no material node", 0, 12}};
    for (const Case& c : cases) {
        // Each case needs an empty archive, since records left by the previous one would share its
        // keys.
        archive_.Reset();
        SurfacedTree(1, c.kind, 0, c.material);
        Solid(1);
        EXPECT_FALSE(asset_.Load(archive_)) << c.what;
        // A failed load must not leave the trees it had already built.
        EXPECT_FALSE(asset_.Trees().HasTrees()) << c.what;
    }
    archive_.Reset();
    // The same shape as in the second case, but the slot refers to no node, so the id alone is
    // enough to build it.
    SurfacedTree(1, 0, 0, std::nullopt);
    EXPECT_TRUE(asset_.Load(archive_)) << "a bare surface material id";
}

TEST_F(LoadedStaticSolidAssetTest, ChildrenGoToTheirFirstParentAndStatesApplyByKind)
{
    Node(1, TreeClass, "A");
    Node(2, TreeClass, "B");
    Node(3, TreeClass, "Child");
    // Node 3 is claimed by node 1 and then by node 2. The first link wins, so node 1 has one child
    // and node 2 has none.
    Add<ArchivePool::ChildLinks>({Key(1), Key(3), 0});
    Add<ArchivePool::ChildLinks>({Key(2), Key(3), 0});
    // No node 7 exists. The link is passed over without failing the load, and node 1 still ends up
    // with a single child.
    Add<ArchivePool::ChildLinks>({Key(1), Key(7), 0});
    ArchiveTreeStateRecord keep;
    keep.key = Key(2);
    // A state of kind 1 applies only in part: the tree takes the location and usesLocation from it
    // but stays visible, although the record says otherwise.
    keep.kind = 1;
    keep.flags.visible = false;
    keep.flags.usesLocation = true;
    keep.hasLocation = true;
    keep.location.SetIdentity();
    keep.location.translation = {0.0f, 3.0f, 0.0f};
    Add<ArchivePool::TreeStates>(keep);
    ASSERT_TRUE(asset_.Load(archive_));
    const StaticSolidTreeSet& trees = asset_.Trees();
    CPlugTree* a = trees.TreeByKey(Key(1));
    CPlugTree* b = trees.TreeByKey(Key(2));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetChildCount(), 1u);
    EXPECT_EQ(b->GetChildCount(), 0u);
    EXPECT_EQ(trees.TreeByKey(Key(3))->ParentTree(), a);
    EXPECT_TRUE(b->State().visible);
    EXPECT_TRUE(b->State().usesLocation);
    EXPECT_EQ(b->LocalIso().translation.y, 3.0f);
    EXPECT_EQ(trees.TreeOfArchiveNodeVariant(0, 2), b);
    EXPECT_EQ(trees.TreeOfArchiveNodeVariant(0, 4), nullptr);
    // Addresses are compared because the function returns a pointer to the pool's own record, not
    // to a copy.
    EXPECT_EQ(FindLocatedTreeState(archive_.Pools().Pool<ArchivePool::TreeStates>().Records(), Key(2)),
              &archive_.Pools().Pool<ArchivePool::TreeStates>().Records()[0]);
}

TEST_F(LoadedStaticSolidAssetTest, DirtRemapsSwapMaterialsPerMode)
{
    // Material 9 brings a dirt remap and sits in the surface slot. Material 10 has none and is
    // referenced by the tree itself, so changes to the slot and to the tree's material can be told
    // apart.
    Material(9, 4, 6);
    Material(10, 5, std::nullopt);
    SurfacedTree(1, 0, 0, 9);
    Solid(1);
    ArchiveTreeReferencesRecord references;
    references.key = Key(1);
    references.slots[ArchiveTreeReferencesRecord::Material] = Key(10);
    Add<ArchivePool::TreeReferences>(references);
    ASSERT_TRUE(asset_.Load(archive_));
    CPlugTree* tree = asset_.Trees().TreeOfArchiveNode(0);
    ASSERT_NE(tree, nullptr);
    std::unique_ptr<CPlugTree> copy = tree->InternalCreateSolidModelInstance();
    ASSERT_NE(copy, nullptr);
    CPlugMaterial* own = copy->Material();
    // Replacement mode puts the default dirt material into the surface slot and leaves the tree's
    // own material as it was.
    asset_.Surfaces().RemapMaterials(copy.get(), 0, StaticSolidRemapMode::Replacement);
    EXPECT_EQ(CPlugSurface::Of(copy->Surface())->MaterialAt(0), PlugSurfaceMaterials().Default(EPlugSurfaceMaterialId_Dirt));
    EXPECT_EQ(copy->Material(), own);
    // The second mode runs on the loaded tree and not on the copy, so it starts from a slot the
    // first call was not given.
    asset_.Surfaces().RemapMaterials(tree, 0, StaticSolidRemapMode::DecorationSkin);
    EXPECT_EQ(CPlugSurface::Of(tree->Surface())->MaterialAt(0), PlugSurfaceMaterials().Default(EPlugSurfaceMaterialId_Concrete));
    // A null tree is accepted and there is nothing to remap.
    asset_.Surfaces().RemapMaterials(nullptr, 0, StaticSolidRemapMode::Replacement);
}

TEST_F(LoadedStaticSolidAssetTest, WarpFlagsFollowTheDisplayModesOfKindTwo)
{
    struct Case {
        std::array<u32, 6> words;
        u32 collisionMode;
        bool visible;
        bool shadows;
        bool collision;
    };
    // Each row gives six mode words and a collision mode, followed by the three flags expected.
    // Visibility and shadows agree in all four rows, and only the last row leaves collision
    // enabled.
    const Case cases[] = {
        {{5, 4, 0, 6, 0, 0}, 2, true, true, false},
        {{3, 6, 0, 6, 0, 0}, 6, false, false, false},
        {{6, 6, 0, 6, 0, 0}, 0, true, true, false},
        {{6, 1, 0, 7, 0, 0}, 4, false, false, true},
    };
    for (const Case& c : cases) {
        archive_.Reset();
        Node(1, TreeClass, "Root");
        Node(2, TreeClass, "Warped");
        Add<ArchivePool::ChildLinks>({Key(1), Key(2), 0});
        Solid(1);
        ArchiveFileReferenceRecord record;
        record.key = Key(5);
        // The record finds its tree through this id and not through its key: key 5 belongs to no
        // node here, while the tree with reference 2 is called "Warped".
        record.id = CMwId::CreateFromLocalName("Warped");
        record.modeWords = c.words;
        record.collisionMode = c.collisionMode;
        Add<ArchivePool::FileReferences>(record);
        ASSERT_TRUE(asset_.Load(archive_));
        std::unique_ptr<CPlugTree> copy = asset_.Trees().TreeOfArchiveNode(0)->InternalCreateSolidModelInstance();
        ASSERT_NE(copy, nullptr);
        asset_.ApplyWarpFlags(copy.get());
        const CPlugTree* warped = copy->GetPlugFromId(record.id);
        ASSERT_NE(warped, nullptr);
        EXPECT_EQ(warped->State().visible, c.visible);
        EXPECT_EQ(warped->State().castsShadows, c.shadows);
        EXPECT_EQ(warped->State().collisionEnabled, c.collision);
    }
}

TEST(ArchiveVisualDecoding, PackedTangentsAreSignedTenBitFields)
{
    struct Case {
        u32 word;
        float x;
        float y;
    };
    // The low ten bits hold x and the next ten hold y, each scaled so that 511 becomes 1. The
    // field 513 has its sign bit set and stands for 513 - 1024 = -511, which gives -1.
    const Case cases[] = {{511, 1.0f, 0.0f}, {513, -1.0f, 0.0f}, {511u << 10, 0.0f, 1.0f}, {0, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        const GmVec3 v = DecodePackedTangent(c.word);
        // Comparing bits instead of values tells 0.0 from -0.0, so a zero field has to decode to
        // positive zero.
        EXPECT_EQ(std::bit_cast<u32>(v.x), std::bit_cast<u32>(c.x)) << c.word;
        EXPECT_EQ(std::bit_cast<u32>(v.y), std::bit_cast<u32>(c.y)) << c.word;
    }
}

}  // namespace loaded_static_solid_asset_test
