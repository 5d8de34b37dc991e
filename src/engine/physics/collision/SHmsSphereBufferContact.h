#pragma once

#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/SphereContactMerge.h"

#include <span>

// The contacts of one sphere-like tree node during one detection. They are
// held back and merged into the detection's buffer at its end, so that a
// sphere touching a mesh along an edge or vertex does not also get the
// near-duplicates of its face contacts.
struct SHmsSphereBufferContact final : CHmsCollisionBuffer {
    bool queuedForMerge = false;

    // Appends the primary records (mesh-face contacts) to target, then each
    // other record that none of those primaries already stands for; empties
    // this buffer and unqueues it. Inline: a detection merges every queued
    // buffer in one loop, and most hold a single face contact.
    void MergeAndAddToCollisions(CHmsCollisionBuffer& target)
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
            AddUncoveredOthers(target, first);
        }
        queuedForMerge = false;
        Clear();
    }

private:
    // The second pass, for a buffer with edge or vertex contacts: later
    // records are compared with this merge's primaries only, from first on.
    void AddUncoveredOthers(CHmsCollisionBuffer& target, u32 first) const;
};
