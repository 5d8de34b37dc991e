#include "validation/api/sandbox/CudaSmoothSteeringWeights.h"

#include <gtest/gtest.h>

#include <vector>

namespace cuda_smooth_steering_weights_test {

using namespace vantorel::experimental;

TEST(CudaSmoothSteeringWeights, ARaisedCosineFromOneAtTheCentreToZeroAtTheRadius)
{
    EXPECT_EQ(CudaSmoothSteeringWeights(30, 10, 0), (std::vector<double>{1.0, 0x1.8p-1, 0x1.0000000000002p-2, 0.0}));
    EXPECT_EQ(CudaSmoothSteeringWeights(25, 10, 0), (std::vector<double>{1.0, 0x1.4f1bbcdcbfa54p-1, 0x1.8722191a02d64p-4}));
    EXPECT_EQ(CudaSmoothSteeringWeights(0, 10, 7), (std::vector<double>{1.0}));
}

// The distance in ms times pi, over the radius: grouping pi with the radius
// first changes the bits of weights 5 and 10 at a radius of 130 ms.
TEST(CudaSmoothSteeringWeights, TheOrderOfOperationsFixesTheBits)
{
    const auto weights = CudaSmoothSteeringWeights(130, 10, 0);
    ASSERT_TRUE(weights.has_value());
    ASSERT_EQ(weights->size(), 14u);
    EXPECT_EQ((*weights)[5], 0x1.5ac762c8d9768p-1);
    EXPECT_EQ((*weights)[10], 0x1.018665ff9a3e6p-3);
    EXPECT_EQ((*weights)[13], 0.0);
}

TEST(CudaSmoothSteeringWeights, TheTableStaysAddressableByThirtyTwoBits)
{
    constexpr std::uint64_t limit = 4294967295u;
    EXPECT_FALSE(CudaSmoothSteeringWeights(30, 10, limit - 2).has_value());
    EXPECT_EQ(CudaSmoothSteeringWeights(30, 10, limit - 3)->size(), 4u);
    EXPECT_FALSE(CudaSmoothSteeringWeights(-10, 10, 0).has_value());
    EXPECT_FALSE(CudaSmoothSteeringWeights(30, 0, 0).has_value());
}

}  // namespace cuda_smooth_steering_weights_test
