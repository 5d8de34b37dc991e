/*
 * Condenses measured GPU batches into samples and keeps them as a history that can be asked for
 * the size closest to a planned one. A batch's metrics first become a sample, which is then merged
 * into the profile by size and capacity. Both the merge and the lookup scan the list linearly, and
 * the lookup hands back a copy, so later growth of the list cannot invalidate it.
 */
#include "search/gpu/CudaDeviceProfile.h"

#include <algorithm>

namespace quenwick {

void RecordCudaBatchProfile(CudaDeviceProfile& profile, const CudaBatchProfileSample& sample)
{
    // Checked before the scan, so a partial measurement can neither change a known entry nor add
    // one.
    if (sample.batchSize == 0 || sample.capacity == 0 || sample.residentDeviceBytes == 0) {
        return;
    }
    for (CudaBatchProfileSample& known : profile.samples) {
        if (known.batchSize == sample.batchSize && known.capacity == sample.capacity) {
            // The maxima keep the worst case seen: 300 MiB followed by 280 MiB stays at 300. The
            // launch values further down are overwritten instead, so they describe the latest run.
            known.residentDeviceBytes = std::max(known.residentDeviceBytes, sample.residentDeviceBytes);
            known.longestKernelMilliseconds =
                std::max(known.longestKernelMilliseconds, sample.longestKernelMilliseconds);
            known.threadsPerBlock = sample.threadsPerBlock;
            known.registersPerThread = sample.registersPerThread;
            known.localBytesPerThread = sample.localBytesPerThread;
            known.activeBlocksPerMultiprocessor = sample.activeBlocksPerMultiprocessor;
            known.occupancy = sample.occupancy;
            return;
        }
    }
    // Reached only when no entry matched, which keeps each pair unique.
    profile.samples.push_back(sample);
}

std::optional<CudaBatchProfileSample> NearestCudaBatchProfileSample(const CudaDeviceProfile& profile,
                                                                    std::uint32_t batchSize)
{
    const CudaBatchProfileSample* nearest = nullptr;
    std::uint64_t nearestDistance = 0;
    for (const CudaBatchProfileSample& sample : profile.samples) {
        // The sizes are unsigned, so the smaller is taken from the larger; 64 minus 100 would
        // otherwise wrap to a huge distance instead of 36.
        const std::uint64_t distance = sample.batchSize > batchSize ? sample.batchSize - batchSize
                                                                    : batchSize - sample.batchSize;
        // The null test takes the first sample and guards the dereference after it. For a request
        // of 96, samples of 64 and 128 are both 32 away and 128 wins. Between equal sizes with
        // different capacities the earlier sample stays.
        if (nearest == nullptr || distance < nearestDistance ||
            (distance == nearestDistance && sample.batchSize > nearest->batchSize)) {
            nearest = &sample;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr) {
        return std::nullopt;
    }
    return *nearest;
}

CudaBatchProfileSample CudaBatchProfileSampleOf(const vantorel::experimental::PhysicsSandboxCudaSearchBatch& batch,
                                                std::uint32_t capacity)
{
    const auto& metrics = batch.metrics;
    CudaBatchProfileSample sample;
    // An empty batch counts as 1, since RecordCudaBatchProfile would drop a size of zero.
    sample.batchSize = std::max<std::uint32_t>(batch.candidateCount, 1);
    sample.capacity = capacity;
    sample.residentDeviceBytes = metrics.residentDeviceBytes;
    // Takes the longest single kernel, not the sum: kernels of 3, 40 and 5 ms give 40.
    sample.longestKernelMilliseconds =
        std::max({metrics.scoreInitializationKernelMilliseconds, metrics.mutationKernelMilliseconds,
                  metrics.simulationKernelMilliseconds, metrics.finishRefinementKernelMilliseconds,
                  metrics.winnerKernelMilliseconds, metrics.winnerReductionKernelMilliseconds,
                  metrics.winnerStateCaptureKernelMilliseconds, metrics.finalizationKernelMilliseconds});
    sample.threadsPerBlock = metrics.simulationThreadsPerBlock;
    sample.registersPerThread = metrics.simulationRegistersPerThread;
    sample.localBytesPerThread = metrics.simulationLocalBytesPerThread;
    sample.activeBlocksPerMultiprocessor = metrics.simulationActiveBlocksPerMultiprocessor;
    sample.occupancy = metrics.simulationTheoreticalOccupancy;
    return sample;
}

}  // namespace quenwick
