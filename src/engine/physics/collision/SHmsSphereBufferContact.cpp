/*
 * Filters this buffer's non-primary records against primaries already in the target, and appends
 * the survivors in their original order.
 */
#include "engine/physics/collision/SHmsSphereBufferContact.h"

void SHmsSphereBufferContact::AddUncoveredOthers(CHmsCollisionBuffer& target, u32 first) const
{
    const std::span<const SHmsPhysicalCollision> records = PhysicalCollisions();
    // Taken before the loop, so survivors appended below are not compared with later records:
    // first 4 and count 6 test entries 4 and 5.
    const u32 end = target.PhysicalCollisionCount();
    for (const SHmsPhysicalCollision& record : records) {
        if (record.sphereMergePrimary) {
            continue;
        }
        // Taken again for each record: an append may move the target's storage.
        const SHmsPhysicalCollision* primaries = target.PhysicalCollisions().data();
        bool covered = false;
        for (u32 j = first; j < end && !covered; ++j) {
            covered = sphere_contact_merge::IsCoveredBy(record, primaries[j]);
        }
        if (!covered) {
            target.AddPhysicalCollision(record);
        }
    }
}
