/*
 * Decides whether a GPU batch of a given size may be launched, by extrapolating from measured
 * profile samples and comparing against device limits. CheckCudaBatchLaunch runs the checks in
 * order and stops at the first failure: launch shape of the nearest sample, then memory, then
 * predicted kernel time. Estimates are padded by a margin and memory sums saturate instead of
 * wrapping, so an oversized batch cannot look small. A zero estimate mostly stands for "not known"
 * and leads to refusal where an estimate is needed.
 */
#include "search/gpu/CudaBatchLaunchCheck.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quenwick {

namespace cuda_batch_launch_check_detail {

constexpr double MemoryMargin = 1.15;
constexpr double KernelMargin = 1.25;
constexpr double WatchdogMilliseconds = 250.0;
constexpr std::uint64_t HeadroomFloor = 536'870'912;
constexpr double TwoToThe64 = 18446744073709551616.0;
constexpr std::uint64_t Saturated = ~std::uint64_t{0};

// Rounded up; not positive or not finite is 0, beyond 64 bits saturates.
std::uint64_t Bytes(double value)
{
    if (!std::isfinite(value) || value <= 0.0) {
        return 0;
    }
    const double rounded = std::ceil(value);
    return rounded >= TwoToThe64 ? Saturated : static_cast<std::uint64_t>(rounded);
}

// Compares against the room left above b, because testing a + b itself would already have wrapped.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > Saturated - b ? Saturated : a + b;
}

// The steepest rise of resident memory over capacity between two samples.
double Slope(const CudaDeviceProfile& profile)
{
    const auto& samples = profile.samples;
    // One sample has no partner to compare with, so its plain bytes per unit of capacity serve as
    // the slope.
    if (samples.size() == 1) {
        return static_cast<double>(samples[0].residentDeviceBytes) / static_cast<double>(samples[0].capacity);
    }
    double slope = 0.0;
    bool found = false;
    for (const auto& first : samples) {
        for (const auto& second : samples) {
            // Taking only pairs with growing capacity and non-falling memory keeps the unsigned
            // differences from wrapping and the divisor above zero. If no pair qualifies, the
            // slope stays 0.
            if (first.capacity < second.capacity && second.residentDeviceBytes >= first.residentDeviceBytes) {
                const double rise = static_cast<double>(second.residentDeviceBytes - first.residentDeviceBytes) /
                                    static_cast<double>(second.capacity - first.capacity);
                slope = found ? std::max(slope, rise) : rise;
                found = true;
            }
        }
    }
    return slope;
}

// A zero limit is treated as unknown, so the caller gets that reason instead of a misleading one
// about an exceeded limit.
bool Incomplete(const CudaCalibrationSafetyLimits& limits)
{
    return limits.totalMemoryBytes == 0 || limits.freeMemoryBytes == 0 || limits.maxThreadsPerBlock == 0 ||
           limits.maxGridSizeX == 0 || limits.registersPerBlock == 0 || limits.registersPerMultiprocessor == 0 ||
           limits.maxThreadsPerMultiprocessor == 0 || limits.maxBlocksPerMultiprocessor == 0 ||
           limits.multiprocessorCount == 0;
}

// A refusal made before anything was estimated: the byte and time fields stay zero.
CudaBatchLaunchCheck Refused(const char* message)
{
    CudaBatchLaunchCheck check;
    check.message = message;
    return check;
}

// The launch shape of the nearest sample against the device's limits.
const char* LaunchShapeFailure(const CudaBatchProfileSample& sample, std::uint32_t batchSize,
                               const CudaCalibrationSafetyLimits& limits)
{
    const std::uint64_t threads = sample.threadsPerBlock;
    const std::uint64_t registers = sample.registersPerThread;
    const std::uint64_t blocks = sample.activeBlocksPerMultiprocessor;
    if (threads < 1 || threads > limits.maxThreadsPerBlock) {
        return "CUDA simulation block size exceeds the device limit";
    }
    if (registers == 0 || threads * registers > limits.registersPerBlock) {
        return "CUDA simulation register use exceeds the block limit";
    }
    if (blocks < 1 || blocks > limits.maxBlocksPerMultiprocessor || threads * blocks > limits.maxThreadsPerMultiprocessor ||
        threads * registers * blocks > limits.registersPerMultiprocessor) {
        return "CUDA simulation occupancy exceeds multiprocessor limits";
    }
    // The tiny excess over 1 lets a full occupancy pass when rounding has pushed the ratio
    // slightly above it.
    if (!std::isfinite(sample.occupancy) || sample.occupancy <= 0.0 || sample.occupancy > 1.000000001) {
        return "CUDA simulation occupancy is invalid";
    }
    // Rounds up to whole blocks, in 64 bits so the sum cannot wrap: 1000 candidates at 256 threads
    // per block need 4 blocks. The threads check above rules out a division by zero. A tenth of
    // the grid limit is kept free.
    const std::uint64_t blocksNeeded = (static_cast<std::uint64_t>(batchSize) + threads - 1) / threads;
    const auto gridLimit = static_cast<std::uint64_t>(static_cast<double>(limits.maxGridSizeX) * 0.9);
    if (blocksNeeded > gridLimit) {
        return "CUDA batch launch is too close to the grid dimension limit";
    }
    return nullptr;
}

std::uint64_t ResidentThreadBytes(const CudaBatchProfileSample& sample, std::uint32_t batchSize,
                                  const CudaCalibrationSafetyLimits& limits)
{
    if (sample.localBytesPerThread == 0) {
        return 0;
    }
    // Local memory is counted for the threads that can be resident at once, not for the whole
    // batch. With 10 multiprocessors, 256 threads per block and 4 active blocks that is 10240
    // threads, even for a batch of 100000.
    const std::uint64_t residentThreads =
        std::min<std::uint64_t>(batchSize, static_cast<std::uint64_t>(limits.multiprocessorCount) *
                                               sample.threadsPerBlock * sample.activeBlocksPerMultiprocessor);
    return Bytes(static_cast<double>(sample.localBytesPerThread) * static_cast<double>(residentThreads) *
                 MemoryMargin);
}

}  // namespace cuda_batch_launch_check_detail

std::optional<std::uint64_t> CudaMemoryHeadroomBytes(std::uint64_t totalMemoryBytes)
{
    using namespace cuda_batch_launch_check_detail;
    // For 2 GiB, 15 % is about 322 million bytes, so the floor of 536870912 applies; for 8 GiB the
    // share of about 1.29 billion is used.
    const double product = std::ceil(static_cast<double>(totalMemoryBytes) * 0.15);
    if (!std::isfinite(product) || product <= 0.0) {
        return HeadroomFloor;
    }
    if (product >= TwoToThe64) {
        return std::nullopt;
    }
    return std::max(static_cast<std::uint64_t>(product), HeadroomFloor);
}

std::uint64_t EstimateCudaFullCapacityBytes(const CudaDeviceProfile& profile, std::uint32_t batchSize)
{
    using namespace cuda_batch_launch_check_detail;
    const auto& samples = profile.samples;
    if (samples.empty()) {
        return 0;
    }
    const double a = batchSize;
    if (samples.size() == 1) {
        return Bytes(a * static_cast<double>(samples[0].residentDeviceBytes) /
                     static_cast<double>(samples[0].capacity) * MemoryMargin);
    }
    // Fits a line that lies on or above every sample: the steepest slope, plus the largest
    // remainder any sample leaves over it. Samples of 1000 bytes at capacity 100 and 1500 at 200
    // give slope 5 and offset 500, so a batch of 300 needs about 2000 bytes before the margin.
    const double slope = Slope(profile);
    double offset = 0.0;
    for (const auto& sample : samples) {
        offset = std::max(offset, std::max(0.0, static_cast<double>(sample.residentDeviceBytes) -
                                                    static_cast<double>(sample.capacity) * slope));
    }
    return Bytes((slope * a + offset) * MemoryMargin);
}

std::uint64_t EstimateCudaSlopeCapacityBytes(const CudaDeviceProfile& profile, std::uint32_t batchSize)
{
    using namespace cuda_batch_launch_check_detail;
    if (profile.samples.empty()) {
        return 0;
    }
    // Leaves out the fixed offset that the full estimate adds, but still charges the slope for the
    // whole batch size.
    return Bytes(static_cast<double>(batchSize) * Slope(profile) * MemoryMargin);
}

double PredictCudaKernelMilliseconds(const CudaDeviceProfile& profile, std::uint32_t batchSize)
{
    using namespace cuda_batch_launch_check_detail;
    // The longest time seen at each batch size, by size.
    std::map<std::uint32_t, double> longestBySize;
    for (const auto& sample : profile.samples) {
        auto [at, inserted] = longestBySize.try_emplace(sample.batchSize, sample.longestKernelMilliseconds);
        if (!inserted) {
            at->second = std::max(at->second, sample.longestKernelMilliseconds);
        }
    }
    if (longestBySize.empty()) {
        return 0.0;
    }
    // The map hands its sizes over in ascending order without duplicates, which the search and the
    // size differences below rely on.
    const std::vector<std::pair<std::uint32_t, double>> groups(longestBySize.begin(), longestBySize.end());
    const double a = batchSize;
    if (groups.size() == 1) {
        const auto [size, time] = groups[0];
        return size == 0 ? 0.0 : a * time / static_cast<double>(size) * KernelMargin;
    }
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].first >= batchSize) {
            if (i == 0 || groups[i].first == batchSize) {
                return groups[i].second * KernelMargin;
            }
            // Between two measured sizes the slower neighbour is used rather than an
            // interpolation: with 40 ms at 100 and 60 ms at 200, a batch of 150 predicts 60 ms, or
            // 75 with the margin.
            return std::max(groups[i].second, groups[i - 1].second) * KernelMargin;
        }
    }
    // Beyond every measured size: grow from the last size at the steeper of
    // the two most recent rates.
    const auto [lastSize, lastTime] = groups.back();
    double longest = 0.0;
    for (const auto& group : groups) {
        longest = std::max(longest, group.second);
    }
    double growth = 0.0;
    const std::size_t n = groups.size();
    // With only two groups both entries name index 0, so the same rate is simply tried twice. A
    // rate that is not rising is skipped, leaving growth at 0.
    for (const std::size_t earlier : {n - 2, n >= 3 ? n - 3 : std::size_t{0}}) {
        const auto [size, time] = groups[earlier];
        if (lastTime > time) {
            growth = std::max(growth, (lastTime - time) / static_cast<double>(lastSize - size));
        }
    }
    // Starts from the longest time at any size, not the last one. With 40 ms at 100 and 60 ms at
    // 200, a batch of 300 gives 100 * 0.2 + 60 = 80 ms, or 100 with the margin.
    return ((a - static_cast<double>(lastSize)) * growth + longest) * KernelMargin;
}

CudaBatchLaunchCheck CheckCudaBatchLaunch(const CudaDeviceProfile& profile, std::uint32_t batchSize,
                                          std::uint32_t reserved, const CudaCalibrationSafetyLimits& limits)
{
    using namespace cuda_batch_launch_check_detail;
    if (batchSize == 0) {
        return Refused("CUDA batch size is zero");
    }
    const auto nearest = NearestCudaBatchProfileSample(profile, batchSize);
    if (!nearest) {
        return Refused("CUDA calibration has no measured device profile");
    }
    if (Incomplete(limits)) {
        return Refused("CUDA device limits are incomplete");
    }
    if (const char* failure = LaunchShapeFailure(*nearest, batchSize, limits)) {
        return Refused(failure);
    }
    const auto headroom = CudaMemoryHeadroomBytes(limits.totalMemoryBytes);
    // Refusing equality as well leaves free memory strictly above the headroom, so the unsigned
    // subtraction further down cannot wrap.
    if (!headroom || *headroom >= limits.freeMemoryBytes) {
        return Refused("CUDA free memory is already inside the required headroom");
    }

    CudaBatchLaunchCheck check;
    check.headroomBytes = *headroom;
    std::uint64_t additional = 0;
    // A reservation that already covers the batch costs no further capacity; thread memory is
    // added in either case.
    if (reserved < batchSize) {
        additional = reserved > 0 ? EstimateCudaSlopeCapacityBytes(profile, batchSize)
                                  : EstimateCudaFullCapacityBytes(profile, batchSize);
    }
    check.estimatedDeviceBytes = SaturatingAdd(additional, ResidentThreadBytes(*nearest, batchSize, limits));
    // When capacity must grow, an estimate of 0 means the profile gave no usable figure, so the
    // batch is refused rather than taken as free.
    const bool estimated = reserved >= batchSize || additional != 0;
    if (!estimated || limits.freeMemoryBytes - *headroom < check.estimatedDeviceBytes) {
        check.message = "CUDA batch execution or reservation would consume memory headroom";
        return check;
    }
    check.predictedKernelMilliseconds = PredictCudaKernelMilliseconds(profile, batchSize);
    // Only devices with a kernel timeout are held to the time limit. There a prediction of 0
    // counts as unknown and is refused; a measured 200 ms becomes exactly 250 and still passes.
    if (limits.kernelExecutionTimeout &&
        (check.predictedKernelMilliseconds <= 0.0 || check.predictedKernelMilliseconds > WatchdogMilliseconds)) {
        check.message = "CUDA batch is too close to the kernel watchdog limit";
        return check;
    }
    check.ok = true;
    return check;
}

}  // namespace quenwick
