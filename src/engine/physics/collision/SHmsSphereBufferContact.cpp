#include "engine/physics/collision/SHmsSphereBufferContact.h"

#include "engine/core/math/PhysicsTolerance.h"

namespace sphere_buffer_contact_detail {

// A primary stands for a record whose triangle normal nearly equals its own,
// or whose impulse normal lies within 30 degrees of its own.
bool IsCoveredBy(const SHmsPhysicalCollision& record, const SHmsPhysicalCollision& primary)
{
    return record.extraNegated.IsNearlyEqual(primary.extraNegated) != 0
           || record.impulseNormal.Dot(primary.impulseNormal) > PhysicsTolerance::SphereContactNormalAlignment;
}

}  // namespace sphere_buffer_contact_detail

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
            covered = sphere_buffer_contact_detail::IsCoveredBy(record, *target.PhysicalCollisionAtOrNull(j));
        }
        if (!covered) {
            target.AddPhysicalCollision(record);
        }
    }
    queuedForMerge = false;
    Clear();
}
