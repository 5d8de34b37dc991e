#pragma once

#include "engine/physics/collision/CGmCollisionBuffer.h"

// A collision buffer as the shared pair queries' sink: it never fills.
struct GmCollisionBufferSink {
    CGmCollisionBuffer& buffer;

    GmCollision* Add() { return &buffer.AddCollision(); }
    u32 Count() const { return buffer.GetCurrentCount(); }
    GmCollision& At(u32 index) { return buffer.GetCollision(index); }
};

// A collision buffer as the sphere-triangle test's sink: it never fills.
inline GmCollision* AddContactTo(CGmCollisionBuffer& buffer)
{
    return &buffer.AddCollision();
}
