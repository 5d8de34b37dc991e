#pragma once

#include "engine/physics/collision/CGmCollisionBuffer.h"

// A collision buffer as the shared pair queries' sink: it never fills.
struct GmCollisionBufferSink {
    CGmCollisionBuffer& buffer;

    GmCollision* Add() { return &buffer.AddCollision(); }
};
