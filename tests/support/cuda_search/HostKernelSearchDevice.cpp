/*
 * Runs the search kernels on the CPU in place of a GPU: buffers come from the process heap, and a
 * launch loops over its whole thread grid before it returns. A launch that runs first goes through
 * Announce, which logs it and lets a test hook act, then feeds its parameters to the kernel bodies
 * through ForEachThread; the winner reduction is a plain fold instead. Generation, simulation and
 * finalization also keep a copy of their parameters to be read afterwards. The live allocations,
 * held byte blocks and the mapped word belong to the device, and its destruction releases what is
 * left.
 */
#include "support/cuda_search/HostKernelSearchDevice.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/gpu_kernels/CandidateScoring.h"
#include "simulation/gpu_kernels/CoalescedEditEncoding.h"
#include "simulation/gpu_kernels/SearchBatchFinalization.h"
#include "simulation/gpu_kernels/SearchCandidateGeneration.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"
#include "simulation/gpu_kernels/SearchCandidateSimulation.h"
#include "simulation/gpu_kernels/SearchFinishRefinement.h"
#include "simulation/gpu_kernels/SearchWinnerCapture.h"
#include "simulation/gpu_kernels/SessionFacts.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace cudasearchtest {

namespace host_kernel_search_device_detail {

namespace kernels = vantorel::simulation::gpu_kernels;

// The value CUDA gives cudaErrorMemoryAllocation, so ErrorName can answer with that name.
constexpr int OutOfMemory = 2;

using Clock = std::chrono::steady_clock;

// The facts of the blocks a launch names, as the registered kernels read them.
kernels::UploadedSessionFacts FactsOf(const void* scene, const void* configuration)
{
    // The configuration comes first here, the reverse of this function's own parameters; both are
    // untyped pointers, so a swap would still compile.
    return {static_cast<const u8*>(configuration), static_cast<const u8*>(scene)};
}

// Every thread of the grid in index order; the device runs them in any order
// and no thread reads what another writes.
template<typename Body>
void ForEachThread(u32 blocks, u32 threadsPerBlock, Body&& body)
{
    // The device's arithmetic: nearest rounding, no flushing of denormals.
    dodo::simulation::DeterministicExecutionScope scope;
    // Widened before multiplying so that the product cannot wrap in 32 bits; 4 blocks of 256
    // threads give indices 0 to 1023.
    const u64 threads = u64{blocks} * threadsPerBlock;
    for (u64 thread = 0; thread < threads; ++thread) {
        body(static_cast<u32>(thread));
    }
}

}  // namespace host_kernel_search_device_detail

using vantorel::simulation::CudaHandlingSpecialization;
using vantorel::simulation::CudaKernelMetrics;
using vantorel::simulation::CudaRegisteredSimulationVariant;
using vantorel::simulation::CudaSessionModule;
using vantorel::simulation::CudaSimulationKernelArguments;
using vantorel::simulation::CudaWinnerReduction;
namespace cuda_search_detail = vantorel::simulation::cuda_search_detail;
namespace kernels = vantorel::simulation::gpu_kernels;
namespace device_detail = host_kernel_search_device_detail;

HostKernelSearchDevice::~HostKernelSearchDevice()
{
    // Frees what was allocated and never handed to Free; Free takes its entry out of the map, so
    // nothing is freed twice.
    for (auto& [pointer, bytes] : live_) {
        std::free(pointer);
    }
    delete mappedWord_;
}

const void* HostKernelSearchDevice::Hold(const std::vector<u8>& bytes)
{
    // A later push may move the outer vector's elements, but a moved vector keeps its heap buffer,
    // so pointers returned earlier stay valid.
    held_.push_back(bytes);
    return held_.back().data();
}

u64 HostKernelSearchDevice::LiveBytes() const
{
    u64 total = 0;
    for (const auto& [pointer, bytes] : live_) {
        total += bytes;
    }
    return total;
}

// A request for zero bytes still takes one, because calloc may answer a zero size with null, which
// would pass for running out of memory. The map records the size asked for, so LiveBytes counts
// such a block as 0. On failure the caller's pointer is left as it was.
int HostKernelSearchDevice::Allocate(void** device, u64 bytes) noexcept
{
    // Zeroed, so that a kernel that reads what nobody wrote reads the same
    // in every run.
    void* pointer = std::calloc(1, bytes == 0 ? 1 : bytes);
    if (pointer == nullptr) {
        return device_detail::OutOfMemory;
    }
    live_[pointer] = bytes;
    *device = pointer;
    return Success;
}

void HostKernelSearchDevice::Free(void* device) noexcept
{
    // Dropping the entry first keeps the destructor from freeing the block again. A null pointer
    // has no entry, and free ignores it.
    live_.erase(device);
    std::free(device);
}

int HostKernelSearchDevice::CopyToDevice(void* device, const void* host, u64 bytes) noexcept
{
    std::memcpy(device, host, bytes);
    return Success;
}

int HostKernelSearchDevice::CopyToHost(void* host, const void* device, u64 bytes) noexcept
{
    std::memcpy(host, device, bytes);
    return Success;
}

int HostKernelSearchDevice::CopyOnDevice(void* to, const void* from, u64 bytes) noexcept
{
    // Unlike the two host copies, both ranges lie in device memory and may overlap, which memmove
    // allows and memcpy does not.
    std::memmove(to, from, bytes);
    return Success;
}

// The device keeps one mapped word at a time: a second call deletes the first word, and pointers
// to it become invalid. Host and device get the same address, so a value the host stores is what
// the kernels read, with no copy between them. The word starts at 0.
int HostKernelSearchDevice::AllocateMappedWord(u32** host, void** device) noexcept
{
    delete mappedWord_;
    mappedWord_ = new (std::nothrow) u32(0);
    if (mappedWord_ == nullptr) {
        return device_detail::OutOfMemory;
    }
    *host = mappedWord_;
    *device = mappedWord_;
    return Success;
}

void HostKernelSearchDevice::FreeMappedWord(u32* host) noexcept
{
    // Forgetting the word here keeps the destructor from deleting it a second time.
    if (host == mappedWord_) {
        mappedWord_ = nullptr;
    }
    delete host;
}

const char* HostKernelSearchDevice::ErrorName(int error) noexcept
{
    return error == device_detail::OutOfMemory ? "cudaErrorMemoryAllocation" : "cudaErrorNotSupported";
}

const char* HostKernelSearchDevice::ErrorDescription(int error) noexcept
{
    return error == device_detail::OutOfMemory ? "out of memory" : "operation not supported on the host device";
}

int HostKernelSearchDevice::DeviceShape(u32* multiprocessorCount, u32* maxThreadsPerMultiprocessor) noexcept
{
    *multiprocessorCount = 1;
    *maxThreadsPerMultiprocessor = 1024;
    return Success;
}

// Every variant gets the same figures, with the caller's minimum block count passed back as the
// third. The failing step is left unwritten because this query cannot fail.
int HostKernelSearchDevice::RegisteredKernelMetrics(const CudaRegisteredSimulationVariant&, CudaHandlingSpecialization,
                                                    u32 minimumBlocks, CudaKernelMetrics* metrics, const char**) noexcept
{
    *metrics = {64, 0, minimumBlocks};
    return Success;
}

// Refuses every session module, in line with LaunchSpecializedSimulation, which answers with a
// message instead of running.
bool HostKernelSearchDevice::SessionKernelMetrics(const CudaSessionModule&, u32, CudaKernelMetrics*) noexcept
{
    return false;
}

// A fixed, nonzero size for the caller to allocate; ReduceWinner folds in a local variable and
// does not touch that storage.
int HostKernelSearchDevice::ReductionStorageBytes(const CudaWinnerReduction&, u64* bytes) noexcept
{
    *bytes = 16;
    return Success;
}

// An event is a heap-allocated time point that holds the clock's epoch until RecordEvent stamps
// it, so both events must be recorded before ElapsedMilliseconds means anything.
int HostKernelSearchDevice::CreateEvent(void** event) noexcept
{
    *event = new (std::nothrow) device_detail::Clock::time_point();
    return *event != nullptr ? Success : device_detail::OutOfMemory;
}

void HostKernelSearchDevice::DestroyEvent(void* event) noexcept
{
    delete static_cast<device_detail::Clock::time_point*>(event);
}

int HostKernelSearchDevice::RecordEvent(void* event) noexcept
{
    *static_cast<device_detail::Clock::time_point*>(event) = device_detail::Clock::now();
    return Success;
}

int HostKernelSearchDevice::QueryEvent(void*) noexcept
{
    return Success;
}

double HostKernelSearchDevice::ElapsedMilliseconds(void* from, void* to) noexcept
{
    // Signed: events given in the wrong order yield a negative time. Stamps 2500 microseconds
    // apart give 2.5.
    const auto span = *static_cast<device_detail::Clock::time_point*>(to) - *static_cast<device_detail::Clock::time_point*>(from);
    return std::chrono::duration<double, std::milli>(span).count();
}

void HostKernelSearchDevice::Announce(HostKernel kernel)
{
    // Logged before the hook runs, so the hook already finds this kernel last in the list. It runs
    // before the launch stores its parameters, so the kept copies are still those of the previous
    // launch. A hook that sets the mapped word does so before any thread of this kernel starts.
    // The word is null if none was allocated.
    launched.push_back(kernel);
    if (beforeLaunch) {
        beforeLaunch(kernel, mappedWord_);
    }
}

int HostKernelSearchDevice::LaunchSeedCandidateBestSamples(
    u32 blocks, u32 threadsPerBlock, cuda_search_detail::SeedCandidateBestSamplesParameters& p) noexcept
{
    Announce(HostKernel::SeedCandidateBestSamples);
    device_detail::ForEachThread(blocks, threadsPerBlock, [&](u32 thread) {
        // One thread does the single write and the rest of the grid idles; the incumbent thus
        // takes its own slot among the samples that are later reduced.
        if (thread == 0) {
            p.candidateSamples[kernels::IncumbentSampleIndex] = *p.incumbentSample;
        }
    });
    return Success;
}

int HostKernelSearchDevice::LaunchGenerateSearchCandidates(
    u32 blocks, u32 threadsPerBlock, cuda_search_detail::GenerateSearchCandidatesParameters& p) noexcept
{
    Announce(HostKernel::GenerateSearchCandidates);
    // Copies the parameter struct, not the buffers it points to, so results are visible through it
    // only while those buffers live.
    generation = p;
    device_detail::ForEachThread(blocks, threadsPerBlock, [&](u32 slot) {
        // The grid is made of whole blocks and can exceed the candidates: with 1000 candidates on
        // 4 blocks of 256, slots 1000 to 1023 do nothing.
        if (slot < p.candidateCount) {
            kernels::GenerateSearchCandidate(p, slot);
        }
    });
    return Success;
}

int HostKernelSearchDevice::LaunchEncodeSearchCandidateEdits(
    u32 blocks, u32 threadsPerBlock, cuda_search_detail::EncodeSearchCandidateEditsParameters& p) noexcept
{
    Announce(HostKernel::EncodeSearchCandidateEdits);
    // No candidate bound is applied here; every slot of the grid reaches the kernel body.
    device_detail::ForEachThread(blocks, threadsPerBlock, [&](u32 slot) { kernels::EncodeSearchCandidateEdits(p, slot); });
    return Success;
}

int HostKernelSearchDevice::LaunchRegisteredSimulation(const CudaRegisteredSimulationVariant& variant,
                                                       CudaHandlingSpecialization handling, u32, u32 blocks,
                                                       CudaSimulationKernelArguments& p) noexcept
{
    Announce(HostKernel::SimulateSearchCandidates);
    // As the registered variants without stunts take none of the stunt records.
    if (!variant.withStunts) {
        // This changes the caller's arguments, and it comes before the copy below, so the kept
        // arguments show the null that the kernel saw.
        p.collision.stunts = nullptr;
    }
    simulation = p;
    simulatedHandling = handling;
    const kernels::UploadedSessionFacts facts = device_detail::FactsOf(p.deviceScene, p.deviceStaticConfiguration);
    // The block size is a shared constant rather than an argument, so the block count alone sets
    // how many slots run.
    device_detail::ForEachThread(blocks, cuda_search_detail::SearchSimulationBlockSize, [&](u32 slot) {
        if (slot < p.candidateCount) {
            kernels::SimulateSearchCandidate(facts, p, slot);
        }
    });
    return Success;
}

std::string HostKernelSearchDevice::LaunchSpecializedSimulation(const CudaSessionModule&, u32, u32,
                                                                CudaSimulationKernelArguments&) noexcept
{
    return "the host device runs no session module";
}

int HostKernelSearchDevice::LaunchRefineSearchFinishTimes(u32 blocks, u32 threadsPerBlock,
                                                          cuda_search_detail::RefineSearchFinishTimesParameters& p) noexcept
{
    Announce(HostKernel::RefineSearchFinishTimes);
    const kernels::UploadedSessionFacts facts = device_detail::FactsOf(p.deviceScene, p.deviceStaticConfiguration);
    device_detail::ForEachThread(blocks, threadsPerBlock, [&](u32 slot) {
        if (slot < p.candidateCount) {
            kernels::RefineSearchFinishTime(facts, p, slot);
        }
    });
    return Success;
}

// Folds in index order from a default sample, with the running winner as the first operand of each
// comparison. With no samples, the output is that default sample.
int HostKernelSearchDevice::ReduceWinner(const CudaWinnerReduction& reduction) noexcept
{
    Announce(HostKernel::ReduceWinner);
    const cuda_search_detail::BetterSample better{reduction.maximise};
    cuda_search_detail::DeviceSample winner;
    for (u64 i = 0; i < reduction.sampleCount; ++i) {
        winner = better(winner, reduction.samples[i]);
    }
    *reduction.output = winner;
    return Success;
}

int HostKernelSearchDevice::LaunchCaptureSearchWinnerState(
    u32 blocks, u32 threadsPerBlock, cuda_search_detail::CaptureSearchWinnerStateParameters& p) noexcept
{
    Announce(HostKernel::CaptureSearchWinnerState);
    const kernels::UploadedSessionFacts facts = device_detail::FactsOf(p.deviceScene, p.deviceStaticConfiguration);
    device_detail::ForEachThread(blocks, threadsPerBlock, [&](u32 thread) {
        // The capture works on the batch as a whole, so it runs once however large the grid is.
        if (thread == 0) {
            kernels::CaptureSearchWinnerState(facts, p);
        }
    });
    return Success;
}

int HostKernelSearchDevice::LaunchFinalizeSearchBatch(u32 blocks, u32 threadsPerBlock,
                                                      cuda_search_detail::FinalizeSearchBatchParameters& p) noexcept
{
    Announce(HostKernel::FinalizeSearchBatch);
    // Kept before the kernel runs, so the copy holds the parameters as launched.
    finalization = p;
    device_detail::ForEachThread(blocks, threadsPerBlock, [&](u32 thread) {
        if (thread == 0) {
            kernels::FinalizeSearchBatch(p);
        }
    });
    return Success;
}

}  // namespace cudasearchtest
