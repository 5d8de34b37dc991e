/*
 * Checks the address lists through which kernel parameter records are handed to a launch. A
 * template helper walks each record's list and verifies its length, start, order and bounds. A
 * second test pins chosen positions to named fields, and a third checks the compile-time match
 * between a record and a kernel signature. Together they guard against a field being added,
 * dropped or moved in a record without its kernel following, which would shift the arguments after
 * it.
 */
#include "simulation/backends/cuda/CudaKernelParameters.h"

#include "simulation/gpu_kernels/SearchKernelParameters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace cuda_kernel_parameters_test {

using namespace vantorel::simulation;
namespace k = cuda_search_detail;

// Turns an address into an integer so that positions within a record can be compared as plain
// numbers.
std::uintptr_t At(const void* address)
{
    return reinterpret_cast<std::uintptr_t>(address);
}

// Every field once, in declaration order: the first at the record's start,
// each later one further on, all inside the record.
template<typename Record>
void ExpectFieldsInOrder(std::size_t parameterCount, const char* name)
{
    // Left without values on purpose of the checks below, which look only at where fields lie and
    // never read them.
    Record record;
    const auto parameters = CudaKernelParameters(record);
    // A wrong size ends this helper before the list is indexed, but the caller goes on to the next
    // record.
    ASSERT_EQ(parameters.size(), parameterCount) << name;
    EXPECT_EQ(CudaKernelParameterCount<Record>, parameterCount) << name;
    EXPECT_EQ(parameters.front(), static_cast<void*>(&record)) << name;
    for (std::size_t i = 1; i < parameters.size(); ++i) {
        // Strictly less, so a field listed twice fails just as a swapped pair does.
        EXPECT_LT(At(parameters[i - 1]), At(parameters[i])) << name << " " << i;
    }
    EXPECT_LT(At(parameters.back()), At(&record) + sizeof record) << name;
}

TEST(CudaKernelParameters, EveryKernelsRecordPassesItsParametersInDeclarationOrder)
{
    // The kernels' parameter counts.
    ExpectFieldsInOrder<k::SeedCandidateBestSamplesParameters>(2, "seed");
    ExpectFieldsInOrder<k::GenerateSearchCandidatesParameters>(33, "generation");
    ExpectFieldsInOrder<k::EncodeSearchCandidateEditsParameters>(10, "edit encoding");
    ExpectFieldsInOrder<k::SimulateSearchCandidatesParameters>(39, "simulation");
    ExpectFieldsInOrder<k::RefineSearchFinishTimesParameters>(31, "finish refinement");
    ExpectFieldsInOrder<k::CaptureSearchWinnerStateParameters>(27, "winner capture");
    ExpectFieldsInOrder<k::FinalizeSearchBatchParameters>(28, "finalisation");
}

TEST(CudaKernelParameters, TheAddressesAreThoseOfTheRecordLaunched)
{
    k::FinalizeSearchBatchParameters record;
    const auto parameters = CudaKernelParameters(record);
    // Samples the start, some middle positions and the end: index 27 is the last of this record's
    // 28 parameters.
    EXPECT_EQ(parameters[0], static_cast<void*>(&record.reductionOutput));
    EXPECT_EQ(parameters[9], static_cast<void*>(&record.flags));
    EXPECT_EQ(parameters[10], static_cast<void*>(&record.editStorage));
    EXPECT_EQ(parameters[19], static_cast<void*>(&record.maximise));
    EXPECT_EQ(parameters[27], static_cast<void*>(&record.summary));
}

// A minimal record of one pointer and one 32-bit count, matched against several signatures below.
struct Example {
    const void* state = nullptr;
    u32 count = 0;
};

TEST(CudaKernelParameters, ARecordFitsOnlyAnEntryPointOfItsParametersInItsOrder)
{
    // An untyped state pointer stands for the variant's typed one.
    EXPECT_TRUE((CudaKernelRecordFits<Example, void(const CudaCandidateState*, u32)>));
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // argument.
    EXPECT_TRUE((CudaKernelRecordFits<Example, void(const void*, u32)>));
    // From here each signature breaks one rule: a state pointer that lost its const, a wider
    // count, swapped order, an integer in place of the pointer, one parameter too few and one too
    // many.
    EXPECT_FALSE((CudaKernelRecordFits<Example, void(CudaCandidateState*, u32)>));
    EXPECT_FALSE((CudaKernelRecordFits<Example, void(const CudaCandidateState*, u64)>));
    EXPECT_FALSE((CudaKernelRecordFits<Example, void(u32, const CudaCandidateState*)>));
    EXPECT_FALSE((CudaKernelRecordFits<Example, void(u64, u32)>));
    EXPECT_FALSE((CudaKernelRecordFits<Example, void(const CudaCandidateState*)>));
    EXPECT_FALSE((CudaKernelRecordFits<Example, void(const CudaCandidateState*, u32, bool)>));
}

}  // namespace cuda_kernel_parameters_test
