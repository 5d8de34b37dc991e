/*
 * Checks how a launch bound maps to a kernel variant and how the compiled variants are found again
 * among mangled names. The search matches the kernel's name together with its bound and returns
 * positions in the given list. It succeeds when all three variants are present and otherwise
 * returns an empty optional.
 */
#include "simulation/backends/cuda/CudaSearchKernelVariants.h"

#include <gtest/gtest.h>

#include <vector>

namespace cuda_search_kernel_variants_test {

using namespace vantorel::simulation;

TEST(CudaSearchKernelVariants, TheLaunchBoundChoosesTheVariant)
{
    // The tail bounds match exactly, not by range: 5 and 0 fall back to the throughput variant
    // just as 16 selects it.
    const struct {
        u32 minimumBlocks;
        CudaSearchKernelVariant variant;
    } cases[] = {{16, CudaSearchKernelVariant::Throughput}, {5, CudaSearchKernelVariant::Throughput},
                 {0, CudaSearchKernelVariant::Throughput},  {17, CudaSearchKernelVariant::Tail},
                 {24, CudaSearchKernelVariant::DenseTail}};
    for (const auto& c : cases) {
        EXPECT_EQ(CudaSearchKernelVariantFor(c.minimumBlocks), c.variant) << c.minimumBlocks;
    }
}

TEST(CudaSearchKernelVariants, TheThreeVariantsAreFoundByTheirLaunchBoundFragment)
{
    // ELj16E is how the mangled name spells an unsigned template argument of 16. The other kernel,
    // the null entry and the bound of 32 are passed over but still count as positions.
    const std::vector<const char*> names{
        "_Z11OtherKernelILb1ELj16EEvPj",
        "_Z30SimulateSearchCandidatesKernelILb1ELj24EEvPj",
        nullptr,
        "_Z30SimulateSearchCandidatesKernelILb1ELj16EEvPj",
        "_Z30SimulateSearchCandidatesKernelILb1ELj32EEvPj",
        "_Z30SimulateSearchCandidatesKernelILb1ELj17EEvPj",
        "_Z30SimulateSearchCandidatesKernelILb0ELj16EEvPj",
    };
    const auto positions = FindCudaSearchKernelVariants(names);
    ASSERT_TRUE(positions.has_value());
    // A later match replaces an earlier one.
    EXPECT_EQ(positions->throughput, 6u);
    EXPECT_EQ(positions->tail, 5u);
    EXPECT_EQ(positions->denseTail, 1u);
}

TEST(CudaSearchKernelVariants, AMissingVariantFindsNothing)
{
    const std::vector<const char*> names{
        "_Z30SimulateSearchCandidatesKernelILb1ELj16EEvPj",
        "_Z30SimulateSearchCandidatesKernelILb1ELj24EEvPj",
        "_Z11OtherKernelILb1ELj17EEvPj",
    };
    EXPECT_FALSE(FindCudaSearchKernelVariants(names).has_value());
    EXPECT_FALSE(FindCudaSearchKernelVariants({}).has_value());
}

}  // namespace cuda_search_kernel_variants_test
