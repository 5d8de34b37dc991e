#pragma once

#include "engine/core/Types.h"

// The contacts found for the corpus being processed; cleared (never
// released) between detections. Its records arrive with contact detection.
class CHmsCollisionBuffer {
public:
    CHmsCollisionBuffer() = default;

    void Clear() {}
    void Reset(u32 minimumCapacity) { static_cast<void>(minimumCapacity); }
    u32 PhysicalCollisionCount() const { return 0; }
};
