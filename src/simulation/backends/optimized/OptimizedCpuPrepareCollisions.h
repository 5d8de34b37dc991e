#pragma once

#include "engine/physics/collision/CHmsCollisionZone.h"

// SZone::PrepareCollisions for the optimized ticks: the same speeds noted and
// the same pairs set, in the same order, without the calls into the groups
// that would do nothing there (disabled ones, and those holding no moving
// corpus).
void PrepareCollisionsOptimizedCpu(CHmsCollisionManager::SZone& zone);
