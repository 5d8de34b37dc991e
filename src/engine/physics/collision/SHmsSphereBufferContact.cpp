#include "engine/physics/collision/SHmsSphereBufferContact.h"

#include "engine/physics/collision/SphereContactMerge.h"

#include <span>

void SHmsSphereBufferContact::MergeAndAddToCollisions(CHmsCollisionBuffer& target)
{
    const std::span<const SHmsPhysicalCollision> records = PhysicalCollisions();
    const u32 first = target.PhysicalCollisionCount();
    bool anyOther = false;
    for (const SHmsPhysicalCollision& record : records) {
        if (record.sphereMergePrimary) {
            target.AddPhysicalCollision(record);
        } else {
            anyOther = true;
        }
    }
    if (anyOther) {
        // Later records are compared with this merge's primaries only.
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
    queuedForMerge = false;
    Clear();
}
