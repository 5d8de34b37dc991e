/*
 * Checks a memo that keeps the last key and the value looked up for it: At takes a key and a
 * look-up callable, and runs the callable only when the key differs from the remembered one. Both
 * tests count those runs through a captured counter.
 */
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleForceApplication.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace optimized_cpu_remembered_look_up_test {

using compiled_vehicle_forces_detail::RememberedLookUp;

// A key repeated is answered from the memo; any other bits, zero first of
// all, are looked up.
TEST(OptimizedCpuRememberedLookUp, LooksUpEveryKeyWhoseBitsDifferFromTheLast)
{
    struct Step {
        u32 keyBits;
        bool looksUp;
    };
    // +0 and -0 compare equal as floats and a NaN never equals itself, so a memo comparing with ==
    // would fail on both. Zero comes back near the end and is looked up afresh, since only the
    // last key is kept.
    const std::vector<Step> steps = {
        {0x00000000u, true},  {0x00000000u, false}, {0x80000000u, true},  {0x80000000u, false},
        {0x7FC00001u, true},  {0x7FC00001u, false}, {0x7FC00002u, true},  {0x3F800000u, true},
        {0x00000000u, true},  {0xFFFFFFFFu, true},  {0xFFFFFFFFu, false},
    };
    RememberedLookUp<float, float> memo;
    int lookUps = 0;
    for (const Step& step : steps) {
        const float key = std::bit_cast<float>(step.keyBits);
        const int before = lookUps;
        const float value = memo.At(key, [&](float k) {
            ++lookUps;
            return std::bit_cast<float>(std::bit_cast<u32>(k) ^ 0x1u);
        });
        EXPECT_EQ(lookUps - before, step.looksUp ? 1 : 0) << std::hex << step.keyBits;
        EXPECT_EQ(std::bit_cast<u32>(value), step.keyBits ^ 0x1u) << std::hex << step.keyBits;
    }
}

TEST(OptimizedCpuRememberedLookUp, TheFirstMaterialIsLookedUpEvenWhenItsIdIsZero)
{
    RememberedLookUp<EPlugSurfaceMaterialId, int> memo;
    int lookUps = 0;
    const auto lookUp = [&](EPlugSurfaceMaterialId id) {
        ++lookUps;
        return static_cast<int>(id) + 10;
    };
    // Concrete's id 0 gives 0 + 10 = 10 and Grass's id 2 gives 12, so three calls need two
    // look-ups.
    EXPECT_EQ(memo.At(EPlugSurfaceMaterialId_Concrete, lookUp), 10);
    EXPECT_EQ(memo.At(EPlugSurfaceMaterialId_Concrete, lookUp), 10);
    EXPECT_EQ(memo.At(EPlugSurfaceMaterialId_Grass, lookUp), 12);
    EXPECT_EQ(lookUps, 2);
}

}  // namespace optimized_cpu_remembered_look_up_test
