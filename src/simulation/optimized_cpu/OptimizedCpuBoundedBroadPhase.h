#pragma once

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"

class CPlugTree;

// Operands of moderate magnitude keep broad-phase box arithmetic clear of
// infinities, NaNs and subnormals, so a packet or a skipped test cannot
// raise status flags the scalar walk would not.
namespace optimized_cpu_bounded_broad_phase {

// Zero of either sign, or 2^-60 <= |value| < 2^61.
bool IsBoundedFloat(float value) noexcept;
bool IsBoundedVector(const GmVec3& value) noexcept;
bool IsBoundedBox(const GmBoxAligned& box) noexcept;
bool IsBoundedIso(const GmIso4& iso) noexcept;
// The tree's box, its local transform when it uses one and every child's,
// recursively.
bool IsBoundedMovingTree(const CPlugTree& tree) noexcept;

}  // namespace optimized_cpu_bounded_broad_phase
