#include "engine/physics/collision/SHmsSphereBufferContact.h"

#include "engine/physics/collision/SphereContactMerge.h"

void SHmsSphereBufferContact::MergeAndAddToCollisions(CHmsCollisionBuffer& target)
{
    const u32 count = PhysicalCollisionCount();
    const u32 first = target.PhysicalCollisionCount();
    for (u32 i = 0; i < count; ++i) {
        const SHmsPhysicalCollision& record = *PhysicalCollisionAtOrNull(i);
        if (record.sphereMergePrimary) {
            target.AddPhysicalCollision(record);
        }
    }
    // Later records are compared with this merge's primaries only.
    const u32 end = target.PhysicalCollisionCount();
    for (u32 i = 0; i < count; ++i) {
        const SHmsPhysicalCollision& record = *PhysicalCollisionAtOrNull(i);
        if (record.sphereMergePrimary) {
            continue;
        }
        bool covered = false;
        for (u32 j = first; j < end && !covered; ++j) {
            covered = sphere_contact_merge::IsCoveredBy(record, *target.PhysicalCollisionAtOrNull(j));
        }
        if (!covered) {
            target.AddPhysicalCollision(record);
        }
    }
    queuedForMerge = false;
    Clear();
}
