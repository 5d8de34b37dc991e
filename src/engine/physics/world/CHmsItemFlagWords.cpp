/*
 * Decodes three packed words into one CHmsItem::Properties by shifting and masking each field out
 * of its own bit range, with single flags read through one small helper.
 */
#include "engine/physics/world/CHmsItemFlagWords.h"

namespace hms_item_flag_words_detail {

constexpr bool Bit(u32 word, u32 bit)
{
    return ((word >> bit) & 1u) != 0;
}

}  // namespace hms_item_flag_words_detail

CHmsItem::Properties UnpackArchiveFlagWords(u32 w0, u32 w1, u32 w2)
{
    using hms_item_flag_words_detail::Bit;
    CHmsItem::Properties properties;
    properties.active = w0 != 0;
    properties.shadowTexCastedCount = static_cast<u8>(w0 & 0xFFu);
    properties.visionStatic = Bit(w0, 8);
    properties.background = Bit(w0, 9);
    properties.dynamicType = static_cast<CHmsItem::EDynamicType>((w0 >> 11) & 0x3u);
    // Four bits give 0 to 15, more than the enum names; its fixed u32 base keeps the cast well
    // defined. For w0 = 0x8000 the shift gives 4, ECollisionGroup_Static.
    properties.collisionGroup = static_cast<CHmsItem::ECollisionGroup>((w0 >> 13) & 0xFu);
    properties.contactInterest = static_cast<CHmsItem::EContactInterest>((w0 >> 17) & 0x3u);
    properties.collisionStatic = Bit(w0, 19);
    properties.kinematicOnly = Bit(w0, 20);
    properties.zombie = Bit(w0, 21);
    properties.occluderForLightMap = Bit(w0, 22);
    properties.shadowTexCastedEnabled = Bit(w0, 23);
    properties.shadowFakeEnabled = Bit(w0, 27);
    properties.lightLensFlareEnabled = Bit(w0, 28);
    properties.shadowCasterGroupMask = w1 & 0xFFFu;
    properties.forcePointDynamicCollisionResponse = Bit(w1, 12);
    // The unsigned shift leaves just the top 12 bits, so no mask is needed: 0xFFF00000 gives
    // 0xFFF.
    properties.shadowReceiverGroupMask = w1 >> 20;
    properties.lightEmitter = Bit(w2, 0);
    return properties;
}
