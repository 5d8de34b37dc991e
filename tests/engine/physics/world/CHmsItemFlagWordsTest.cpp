/*
 * Checks how three packed 32-bit words unpack into an item's properties. The first word holds most
 * flags and small enumerations, the second the shadow group masks, and the third the light emitter
 * bit, with the active state covered as well.
 */
#include "engine/physics/world/CHmsItemFlagWords.h"

#include <gtest/gtest.h>

namespace c_hms_item_flag_words_test {

TEST(UnpackArchiveFlagWords, ZeroWordsGiveAnInactiveItemWithNothingSet)
{
    const CHmsItem::Properties p = UnpackArchiveFlagWords(0, 0, 0);
    EXPECT_FALSE(p.active);
    EXPECT_FALSE(p.shadowTexCastedEnabled);
    EXPECT_FALSE(p.shadowFakeEnabled);
    EXPECT_FALSE(p.lightLensFlareEnabled);
    EXPECT_EQ(p.shadowReceiverGroupMask, 0u);
    EXPECT_EQ(p.collisionGroup, CHmsItem::ECollisionGroup_None);
}

TEST(UnpackArchiveFlagWords, EveryFieldFromItsBits)
{
    // w0: count 0x2A, vision static (8), dynamic type 2 (11-12), group 4
    // (13-16), interest 3 (17-18), static collision (19), kinematic (20),
    // shadow casting (23), lens flare (28).
    const u32 w0 = 0x2Au | (1u << 8) | (2u << 11) | (4u << 13) | (3u << 17) | (1u << 19) | (1u << 20) | (1u << 23)
                   | (1u << 28);
    // w1: caster mask 0xABC, forced point response (12), receiver mask 0x123.
    const u32 w1 = 0xABCu | (1u << 12) | (0x123u << 20);
    // The third word has every bit set except the lowest, which is the light emitter bit. The item
    // still comes out active, so activity does not hang on that one bit.
    const CHmsItem::Properties p = UnpackArchiveFlagWords(w0, w1, 0xFFFFFFFEu);
    EXPECT_TRUE(p.active);
    EXPECT_EQ(p.shadowTexCastedCount, 0x2Au);
    EXPECT_TRUE(p.visionStatic);
    // Fields whose bits were left clear are checked next to ones that were set, so a shift that is
    // off by one shows up.
    EXPECT_FALSE(p.background);
    EXPECT_EQ(p.dynamicType, CHmsItem::EDynamicType_Normal);
    EXPECT_EQ(p.collisionGroup, CHmsItem::ECollisionGroup_Static);
    EXPECT_EQ(p.contactInterest, CHmsItem::EContactInterest_Detailed);
    EXPECT_TRUE(p.collisionStatic);
    EXPECT_TRUE(p.kinematicOnly);
    EXPECT_FALSE(p.zombie);
    EXPECT_FALSE(p.occluderForLightMap);
    EXPECT_TRUE(p.shadowTexCastedEnabled);
    EXPECT_FALSE(p.shadowFakeEnabled);
    EXPECT_TRUE(p.lightLensFlareEnabled);
    EXPECT_EQ(p.shadowCasterGroupMask, 0xABCu);
    EXPECT_TRUE(p.forcePointDynamicCollisionResponse);
    // Shifted by 20, the mask fills the top twelve bits of its word and must come down without the
    // bits below it.
    EXPECT_EQ(p.shadowReceiverGroupMask, 0x123u);
    EXPECT_FALSE(p.lightEmitter);
}

TEST(UnpackArchiveFlagWords, GroupValuesAboveFiveAreKeptAsTheyAre)
{
    // Setting all four group bits gives 15, which has no named group. It passes through without
    // being clamped, so code that switches on the group has to expect such values.
    const CHmsItem::Properties p = UnpackArchiveFlagWords(0xFu << 13, 0, 1);
    EXPECT_EQ(static_cast<u32>(p.collisionGroup), 15u);
    EXPECT_TRUE(p.lightEmitter);
    EXPECT_TRUE(p.active);
}

}  // namespace c_hms_item_flag_words_test
