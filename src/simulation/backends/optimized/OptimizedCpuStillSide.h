#pragma once

#include "engine/core/math/GmVec3.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsSolveImpulseSide.h"

// The usual peer of a moving body, the static scene: no dynamics and no
// handler of its own, so it stands still and takes neither correction nor
// impulse.
class OptimizedCpuStillSide : public CHmsSolveImpulseSide {
public:
    explicit OptimizedCpuStillSide(CHmsCorpus& corpus) : CHmsSolveImpulseSide(corpus, nullptr) {}

    GmVec3 SpeedAt(const GmVec3&) const { return {}; }
    void RunHandler(GmVec3&, GmVec3&, bool) {}
    bool AddReplacement(const GmVec3&) { return true; }
    bool Vetoed() const { return false; }
    void ApplyImpulse(const GmVec3&, const GmVec3&, const GmVec3&, float, float, int) {}
};
