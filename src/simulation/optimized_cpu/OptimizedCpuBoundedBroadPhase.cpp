/*
 * Tests whether the numbers of a box, transform or tree lie in a middle range of magnitudes. Each
 * check is built from the one before it, down to a single float, and one operand out of range
 * fails the whole.
 */
#include "simulation/optimized_cpu/OptimizedCpuBoundedBroadPhase.h"

#include "engine/core/Types.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <bit>

namespace optimized_cpu_bounded_broad_phase {

bool IsBoundedFloat(float value) noexcept
{
    const u32 magnitude = std::bit_cast<u32>(value) & 0x7FFFFFFFu;
    const u32 exponent = magnitude >> 23;
    // The biased exponents 67 and 187 stand for 2^-60 and 2^60. Subnormals have exponent 0 and
    // infinities and NaNs 255, so all of them fail; 1.0f has 127 and passes.
    return magnitude == 0 || (exponent >= 67 && exponent <= 187);
}

bool IsBoundedVector(const GmVec3& value) noexcept
{
    return IsBoundedFloat(value.x) && IsBoundedFloat(value.y) && IsBoundedFloat(value.z);
}

bool IsBoundedBox(const GmBoxAligned& box) noexcept
{
    return IsBoundedVector(box.center) && IsBoundedVector(box.halfExtents);
}

bool IsBoundedIso(const GmIso4& iso) noexcept
{
    return IsBoundedVector(iso.rotation.basisX) && IsBoundedVector(iso.rotation.basisY)
        && IsBoundedVector(iso.rotation.basisZ) && IsBoundedVector(iso.translation);
}

bool IsBoundedMovingTree(const CPlugTree& tree) noexcept
{
    if (!IsBoundedBox(tree.Box()) || (tree.HasLocalTransform() && !IsBoundedIso(tree.LocalIso()))) {
        return false;
    }
    const u32 childCount = tree.GetChildCount();
    for (u32 i = 0; i < childCount; ++i) {
        const CPlugTree* child = tree.GetChild(i);
        // An empty child slot is skipped and does not fail the tree.
        if (child != nullptr && !IsBoundedMovingTree(*child)) {
            return false;
        }
    }
    return true;
}

}  // namespace optimized_cpu_bounded_broad_phase
