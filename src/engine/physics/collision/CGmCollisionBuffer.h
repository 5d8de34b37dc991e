#pragma once

#include "engine/core/Types.h"
#include "engine/physics/collision/GmCollision.h"

// The sink every shape query writes its contacts into. AddCollision appends
// a default record and returns it for filling; the storage may move on the
// next append, so a reference must not be held across one. Not deleted
// through this base.
class CGmCollisionBuffer {
public:
    virtual GmCollision& GetCollision(u32 index) = 0;
    virtual GmCollision& AddCollision() = 0;
    virtual u32 GetCurrentCount() const = 0;
    // Drops the records from index first on (none when first is at or past
    // the end), so a batch of appends that fails part way leaves nothing.
    virtual void RemoveCollisionsFrom(u32 first) = 0;

protected:
    CGmCollisionBuffer() = default;
    CGmCollisionBuffer(const CGmCollisionBuffer&) = default;
    CGmCollisionBuffer& operator=(const CGmCollisionBuffer&) = default;
    ~CGmCollisionBuffer() = default;
};
