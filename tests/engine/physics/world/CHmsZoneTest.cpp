/*
 * Checks how zones take, sort and let go of corpora. A plain zone files a corpus by its item's
 * category, keeps a list of light emitters and gathers the planes of water surfaces; changes made
 * on the item must reach those lists. The dynamic zone adds a binding to a collision zone, which
 * has to be in place before corpora are added and cannot be swapped while the zone holds some.
 * Further tests check which links are cleared when a zone is destroyed or reset, or when its
 * collision zone goes first.
 */
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZone.h"
#include "engine/physics/world/CHmsZoneDynamic.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"
#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderWater.h"
#include "engine/rendering/shader/CPlugBitmapAddress.h"
#include "engine/rendering/shader/CPlugShaderApply.h"
#include "engine/rendering/shader/CPlugShaderPass.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"

#include "support/physics/RigidBodyScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace c_hms_zone_test {

using physicstest::BodySpec;
using physicstest::DefaultBodySpec;
using physicstest::RigidBody;
using physicstest::RigidBodyScene;
using Corpora = std::vector<CHmsCorpus*>;

// A corpus with an item but no dynamics: a static body.
struct StaticBody {
    // Declared before the corpus, so that the corpus is destroyed first, while the item it points
    // to still exists.
    CHmsItem item;
    CHmsCorpus corpus;

    StaticBody() { corpus.SetItem(&item); }
};

TEST(CHmsZone, AddsOnceByCategoryAndTakesCorporaFromTheirPreviousZone)
{
    CHmsZone first;
    CHmsZone second;
    StaticBody a;
    StaticBody b;
    CHmsCorpus itemless;
    // The repeated add leaves one entry, and the corpus without an item and the null are ignored.
    // The default item counts as Dynamic even with no dynamics attached, since the category comes
    // from the item's properties.
    first.AddCorpus(&a.corpus);
    first.AddCorpus(&a.corpus);
    first.AddCorpus(&itemless);
    first.AddCorpus(nullptr);
    EXPECT_EQ(first.CorpusesByCategory().Category(EHmsCorpusCat_Dynamic), (Corpora{&a.corpus}));
    EXPECT_EQ(itemless.OwningZone(), nullptr);

    b.item.SetIsVisionStatic(true);
    first.AddCorpus(&b.corpus);
    EXPECT_EQ(first.CorpusesByCategory().Category(EHmsCorpusCat_StaticVision), (Corpora{&b.corpus}));

    // No RemoveCorpus is needed: adding to the second zone takes the corpus out of the first, so
    // it is not listed by both.
    second.AddCorpus(&a.corpus);
    EXPECT_EQ(a.corpus.OwningZone(), &second);
    EXPECT_TRUE(first.CorpusesByCategory().Category(EHmsCorpusCat_Dynamic).empty());
}

TEST(CHmsZone, ItemPropertiesMoveTheCorpusBetweenCategories)
{
    CHmsZone zone;
    StaticBody body;
    zone.AddCorpus(&body.corpus);
    body.item.SetIsVisionStatic(true);
    EXPECT_EQ(zone.CorpusesByCategory().Find(&body.corpus)->category, EHmsCorpusCat_StaticVision);
    // Background takes precedence and clears visionStatic, so the corpus moves once more and the
    // earlier flag is lost.
    body.item.SetIsBackground(true);
    EXPECT_EQ(zone.CorpusesByCategory().Find(&body.corpus)->category, EHmsCorpusCat_Background);
    EXPECT_FALSE(body.item.GetProperties().visionStatic);
}

TEST(CHmsZone, LightEmittersFollowTheItem)
{
    CHmsZone zone;
    StaticBody lamp;
    lamp.item.SetLightEmitter(true);
    zone.AddCorpus(&lamp.corpus);
    EXPECT_EQ(zone.LightEmitterCorpuses(), (Corpora{&lamp.corpus}));
    lamp.item.SetLightEmitter(false);
    EXPECT_TRUE(zone.LightEmitterCorpuses().empty());
    // The flag is still set when the corpus is removed, so RemoveCorpus has to take it out of the
    // emitter list itself.
    lamp.item.SetLightEmitter(true);
    zone.RemoveCorpus(&lamp.corpus);
    EXPECT_TRUE(zone.LightEmitterCorpuses().empty());
    EXPECT_EQ(lamp.corpus.OwningZone(), nullptr);
}

TEST(CHmsZone, WaterPlanesAreKeptOncePerNearlyEqualPlane)
{
    CHmsZone zone;
    struct Case {
        GmVec4 plane;
        u32 countAfter;
    };
    // The zone is shared by the cases, so their order matters. The offset -2.2 is 0.2 from the
    // stored -2 and makes a second plane. The last case has an equal offset, but its normal has a
    // dot of 0.98 with the stored ones, so it makes a third.
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f, -2.0f}, 1},
        // Offset within 0.1 and normal dot at least 0.99: the same plane.
        {{0.0f, 1.0f, 0.0f, -2.1f}, 1},
        {{0.14f, 0.99f, 0.0f, -2.0f}, 1},
        {{0.0f, 1.0f, 0.0f, -2.2f}, 2},
        {{0.0f, 0.98f, 0.2f, -2.0f}, 3},
    };
    for (const Case& c : cases) {
        // True also for a plane that was merged, so the result does not tell whether the count
        // grew.
        EXPECT_TRUE(zone.AppendWaterPlaneEq(c.plane));
        EXPECT_EQ(zone.WaterPlaneEqCount(), c.countAfter);
    }
    // The first plane stays as it was stored; merging does not average in the later ones.
    EXPECT_EQ(zone.WaterPlaneEqAt(0)->w, -2.0f);
    EXPECT_EQ(zone.WaterPlaneEqAt(3), nullptr);
}

// A shader with the water flags and a water render among its bitmaps.
CMwNodRef<CPlugShader> WaterShader(u32 archiveFlags)
{
    // The nodes are linked from the inside out: render into bitmap, bitmap into address, address
    // into pass, pass into shader. The local references are dropped on return, so from then on the
    // chain hangs on the returned shader.
    CMwNodRef<CPlugShader> shader(static_cast<CPlugShader*>(CPlugShaderApply::MwNewCPlugShaderApply()));
    shader->SetArchiveFlags(archiveFlags);
    const CMwNodRef<CPlugBitmap> bitmap = MakeMwNod<CPlugBitmap>();
    const CMwNodRef<CPlugBitmapRenderWater> render = MakeMwNod<CPlugBitmapRenderWater>();
    bitmap->SetPixelUpdate(CPlugBitmap::PixelUpdate_Render, render.Get());
    const CMwNodRef<CPlugBitmapAddress> address = MakeMwNod<CPlugBitmapAddress>();
    address->CreateBitmapAddress(shader.Get(), bitmap.Get(), 0);
    const CMwNodRef<CPlugShaderPass> pass = MakeMwNod<CPlugShaderPass>();
    pass->AddBitmapAddress(address.Get());
    shader->AddPass(pass.Get());
    return shader;
}

// A body whose solid has one child tree, one metre up, carrying a visual
// whose box is centred 2 m up, drawn with the given shader.
struct WaterBody : StaticBody {
    explicit WaterBody(u32 archiveFlags)
    {
        const CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeMwNod<CPlugVisualIndexedTriangles>();
        auto surface = std::make_unique<CPlugTree>();
        // The temporary shader reference ends with this statement, so the tree must hold its own
        // by then.
        surface->SetVisual(visual.Get(), WaterShader(archiveFlags).Get(), nullptr, 0);
        GmIso4 up;
        up.SetIdentity();
        up.translation = {0.0f, 1.0f, 0.0f};
        surface->SetLocation(up);
        surface->SetUseLocation(1);
        const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
        // The solid takes over the tree, and surface is null afterwards; the visual can still be
        // changed through the local reference.
        solid->AddTree(std::move(surface));
        // After the tree's refresh, which measures the (empty) visual.
        visual->SetBoundingBox(GmBoxAligned::FromCenterHalfExtents({0.0f, 2.0f, 0.0f}, {1.0f, 0.5f, 1.0f}));
        item.SetSolid(solid.Get());
        GmIso4 location;
        location.SetIdentity();
        location.translation = {10.0f, 5.0f, 0.0f};
        corpus.SetLocation(location);
    }
};

TEST(CHmsZone, WaterSurfacesOfAddedCorporaGiveTheirWorldPlane)
{
    CHmsZone zone;
    // The heights add up: the corpus at y = 5, the tree 1 m up and the box centre 2 m up put the
    // surface at y = 8, hence w = -8; the box's half height of 0.5 does not count. The second body
    // gives the same plane, which is merged. The third has the further flag bit 0x00400000 and
    // gives none.
    WaterBody pool(0x00800000u);
    WaterBody samePlane(0x00800000u | 0x1u);
    WaterBody notWater(0x00C00000u);
    zone.AddCorpus(&pool.corpus);
    zone.AddCorpus(&samePlane.corpus);
    zone.AddCorpus(&notWater.corpus);
    ASSERT_EQ(zone.WaterPlaneEqCount(), 1u);
    const GmVec4& plane = *zone.WaterPlaneEqAt(0);
    EXPECT_EQ(plane.y, 1.0f);
    EXPECT_EQ(plane.w, -8.0f);
    GmVec4 none;
    EXPECT_EQ(notWater.corpus.WaterGetPlaneEqInZone(none), 0);
}

TEST(CHmsZone, DestructionLeavesNoCorpusPointingAtTheZone)
{
    StaticBody body;
    {
        CHmsZone zone;
        // The corpus outlives the zone here, so the zone has to clear the corpus's pointer to it
        // on its way out.
        zone.AddCorpus(&body.corpus);
    }
    EXPECT_EQ(body.corpus.OwningZone(), nullptr);
}

TEST(CHmsZoneDynamic, TakesCorporaOnlyWhileBound)
{
    CHmsZoneDynamic zone;
    RigidBody body;
    // With no collision zone bound, the add is dropped and the corpus stays without an owner.
    zone.AddCorpus(&body.corpus);
    EXPECT_EQ(body.corpus.OwningZone(), nullptr);

    CHmsCollisionManager::SZone collisionZone;
    zone.SetCollisionManagerZone(&collisionZone);
    EXPECT_EQ(zone.GetCollisionZone(), &collisionZone);
    zone.AddCorpus(&body.corpus);
    EXPECT_EQ(body.corpus.OwningZone(), &zone);
    EXPECT_EQ(body.corpus.RegisteredCollisionManagerZone(), &collisionZone);
    EXPECT_EQ(zone.DynamicCorpuses(), (Corpora{&body.corpus}));

    // Refused while it holds corpora.
    CHmsCollisionManager::SZone other;
    zone.SetCollisionManagerZone(&other);
    EXPECT_EQ(zone.GetCollisionZone(), &collisionZone);
    // Removal ends the collision registration too. With the zone empty the new binding is taken,
    // and the old collision zone no longer lists this zone.
    zone.RemoveCorpus(&body.corpus);
    EXPECT_EQ(body.corpus.RegisteredCollisionManagerZone(), nullptr);
    zone.SetCollisionManagerZone(&other);
    EXPECT_EQ(zone.GetCollisionZone(), &other);
    EXPECT_TRUE(collisionZone.BoundDynamicZones().empty());
}

TEST(CHmsZoneDynamic, ZombiesAreRegisteredButNotStepped)
{
    RigidBodyScene scene;
    RigidBody zombie;
    CHmsItem::Properties properties;
    properties.zombie = true;
    zombie.item.SetProperties(properties);
    scene.zone.AddCorpus(&zombie.corpus);
    // A zombie gets an id like other corpora, but it goes into a list of its own instead of the
    // dynamic one.
    EXPECT_EQ(scene.zone.ZombieCorpuses(), (Corpora{&zombie.corpus}));
    EXPECT_TRUE(scene.zone.DynamicCorpuses().empty());
    EXPECT_TRUE(zombie.corpus.Id().IsAssigned());
}

TEST(CHmsZoneDynamic, ChangingTheCollisionGroupReAddsAtTheEndWithANewId)
{
    RigidBodyScene scene;
    RigidBody& a = scene.AddBody(DefaultBodySpec());
    RigidBody& b = scene.AddBody(DefaultBodySpec());
    EXPECT_EQ(a.corpus.Id().Value(), 1u);
    a.item.SetCollisionGroup(CHmsItem::ECollisionGroup_Dynamic);
    EXPECT_EQ(a.corpus.Id().Value(), 1u) << "the same group changes nothing";

    // A real change removes the corpus and adds it again, so it moves behind b. Ids 1 and 2 have
    // been given out, so it gets 3 and not its old 1. Neither an id nor a list position may be
    // kept across a group change.
    a.item.SetCollisionGroup(CHmsItem::ECollisionGroup_None);
    EXPECT_EQ(scene.zone.DynamicCorpuses(), (Corpora{&b.corpus, &a.corpus}));
    EXPECT_EQ(a.corpus.Id().Value(), 3u);
    EXPECT_EQ(a.corpus.RegisteredCollisionManagerGroup(), nullptr);
}

TEST(CHmsZoneDynamic, ResetSimulationStateReturnsToTheConstructedState)
{
    RigidBodyScene scene;
    RigidBody& body = scene.AddBody(DefaultBodySpec());
    // Coefficients other than 1 and an added field give the reset something to undo.
    scene.zone.ResetForceFields(0.5f, 0.25f);
    scene.zone.AddField(&scene.gravity);
    scene.zone.ResetSimulationState();
    EXPECT_EQ(body.corpus.OwningZone(), nullptr);
    EXPECT_EQ(body.corpus.RegisteredCollisionManagerZone(), nullptr);
    EXPECT_TRUE(scene.zone.DynamicCorpuses().empty());
    EXPECT_TRUE(scene.zone.ForceFields().empty());
    // The field belongs to the scene and outlives the reset, so its pointer to the zone must be
    // cleared as well.
    EXPECT_EQ(scene.gravity.OwningZone(), nullptr);
    EXPECT_EQ(scene.zone.LinearDampingCoef(), 1.0f);
    EXPECT_EQ(scene.zone.AngularDampingCoef(), 1.0f);
    EXPECT_EQ(scene.zone.GetCollisionZone(), nullptr);
}

TEST(CHmsZoneDynamic, ACollisionZoneThatDiesFirstUnbindsTheZone)
{
    CHmsZoneDynamic zone;
    RigidBody body;
    {
        CHmsCollisionManager::SZone collisionZone;
        zone.SetCollisionManagerZone(&collisionZone);
        zone.AddCorpus(&body.corpus);
    }
    // The end of the collision zone clears both links to it, but the corpus stays in its zone:
    // ownership and collision registration are separate.
    EXPECT_EQ(zone.GetCollisionZone(), nullptr);
    EXPECT_EQ(body.corpus.RegisteredCollisionManagerZone(), nullptr);
    EXPECT_EQ(body.corpus.OwningZone(), &zone);
    // Nothing is asserted afterwards; the step has only to return, with a corpus present and no
    // collision zone bound.
    zone.PhysicsStep2();
}

}  // namespace c_hms_zone_test
