#pragma once

#include "engine/physics/collision/CHmsCollisionBuffer.h"

// The contacts of one sphere-like tree node during one detection. They are
// held back and merged into the detection's buffer at its end, so that a
// sphere touching a mesh along an edge or vertex does not also get the
// near-duplicates of its face contacts.
struct SHmsSphereBufferContact final : CHmsCollisionBuffer {
    bool queuedForMerge = false;

    // Appends the primary records (mesh-face contacts) to target, then each
    // other record that none of those primaries already stands for; empties
    // this buffer and unqueues it.
    void MergeAndAddToCollisions(CHmsCollisionBuffer& target);
};
