/*
 * Finds the batch size with the highest throughput from the timings of real batches. It measures
 * one size at a time, doubles until the gain fades, then refines between the neighbours of the
 * best size and finally settles on that size. RecordBatch gathers samples for the current size and
 * ends in Accept or Reject, which choose the next size. Batches must therefore run at the current
 * size, as timings for others are ignored.
 */
#include "search/gpu/CudaThroughputCalibration.h"

#include <algorithm>

namespace quenwick {

namespace cuda_throughput_calibration_detail {

constexpr std::size_t StableSampleCount = 5;
constexpr std::size_t MaximumSampleCount = 8;
constexpr double StableSpread = 1.15;
// A size that reaches less than 98% of the best throughput counts as no gain.
constexpr double NoGainFraction = 0.98;
constexpr std::uint64_t WarmUpBatches = 2;
constexpr std::uint32_t MaximumPasses = 8;
// The largest power of two in 32 bits; doubling it would wrap to zero.
constexpr std::uint32_t DoublingCeiling = 0x80000000u;

}  // namespace cuda_throughput_calibration_detail

void CudaThroughputCalibration::RecordBatch(std::uint32_t batchSize, std::int64_t elapsedNanoseconds)
{
    using namespace cuda_throughput_calibration_detail;
    if (phase_ == Phase::Done || batchSize != current_) {
        return;
    }
    // The first batches at each new size are thrown away, so they do not colour its samples.
    if (warmUp_ > 0) {
        --warmUp_;
        return;
    }
    const double seconds = static_cast<double>(elapsedNanoseconds) / 1'000'000'000.0;
    if (!(seconds > 0.0)) {
        return;
    }
    samples_.push_back(static_cast<double>(batchSize) / seconds);
    if (samples_.size() < StableSampleCount) {
        return;
    }
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    // Compares the quartiles, so a lone outlier does no harm. For 90, 100, 104, 110 and 150 these
    // are 100 and 110, within the 15% spread, and the median 104 is accepted.
    const double q1 = sorted[n / 4];
    const double q3 = sorted[n - 1 - n / 4];
    if (q1 > 0.0 && q3 <= q1 * StableSpread) {
        Accept(sorted[n / 2]);
    } else if (n > MaximumSampleCount) {
        // Given up at the ninth sample without a stable spread. Unsteady timing does not make a
        // size unsafe, so the upper limit stays untouched.
        Reject(false);
    }
}

void CudaThroughputCalibration::Reject(bool unsafe)
{
    if (phase_ == Phase::Done) {
        return;
    }
    // The limit only ever moves down, so it holds the smallest size reported unsafe.
    if (unsafe && (!upperLimit_ || *upperLimit_ > current_)) {
        upperLimit_ = current_;
    }
    if (phase_ == Phase::Refining) {
        NextPending();
        return;
    }
    // A rejection during the start or the doubling ends that phase, and refinement begins from the
    // results so far.
    passes_ = 0;
    PlanPass();
}

void CudaThroughputCalibration::Accept(double throughput)
{
    using namespace cuda_throughput_calibration_detail;
    results_.push_back({current_, throughput});
    // On equal throughput the smaller batch wins.
    if (bestThroughput_ == 0.0 || throughput > bestThroughput_ ||
        (throughput == bestThroughput_ && current_ < bestBatch_)) {
        bestBatch_ = current_;
        bestThroughput_ = throughput;
    }
    switch (phase_) {
    case Phase::Start:
        phase_ = Phase::Doubling;
        MoveTo(2);
        return;
    case Phase::Doubling:
        ++doublingSteps_;
        // Two such sizes in a row end the doubling. With a best of 1000, results of 970 and then
        // 960 do so, while 985 in between would reset the count.
        if (throughput < bestThroughput_ * NoGainFraction && current_ != bestBatch_) {
            ++noGainCount_;
        } else {
            noGainCount_ = 0;
        }
        if ((doublingSteps_ >= 2 && noGainCount_ >= 2) || current_ >= DoublingCeiling) {
            passes_ = 0;
            PlanPass();
        } else {
            MoveTo(2 * current_);
        }
        return;
    case Phase::Refining:
        NextPending();
        return;
    case Phase::Done:
        return;
    }
}

// A new size starts its measurement afresh.
void CudaThroughputCalibration::MoveTo(std::uint32_t batchSize)
{
    using namespace cuda_throughput_calibration_detail;
    current_ = batchSize == 0 ? 1 : batchSize;
    samples_.clear();
    warmUp_ = WarmUpBatches;
}

void CudaThroughputCalibration::NextPending()
{
    ++pendingIndex_;
    if (pendingIndex_ < pending_.size()) {
        MoveTo(pending_[pendingIndex_]);
        return;
    }
    // The list is used up, so the next pass is planned around the best size, which may have moved.
    ++passes_;
    PlanPass();
}

void CudaThroughputCalibration::PlanPass()
{
    using namespace cuda_throughput_calibration_detail;
    pending_.clear();
    pendingIndex_ = 0;
    if (passes_ >= MaximumPasses) {
        Finish();
        return;
    }
    // Sorting puts the measured neighbours of the best size right beside it, as the interval below
    // requires.
    std::stable_sort(results_.begin(), results_.end(),
                     [](const Result& a, const Result& b) { return a.batchSize < b.batchSize; });
    const auto best = std::find_if(results_.begin(), results_.end(),
                                   [&](const Result& result) { return result.batchSize == bestBatch_; });
    if (best == results_.end()) {
        Finish();
        return;
    }
    const bool first = best == results_.begin();
    const bool last = best + 1 == results_.end();
    const std::uint64_t bestSize = best->batchSize;
    const std::uint64_t lower = first ? bestSize : (best - 1)->batchSize;
    std::uint64_t upper = last ? bestSize : (best + 1)->batchSize;
    // Refinement stops once the interval is about 2% of the best size: 20 for a size of 1000, and
    // never below 2.
    const std::uint64_t threshold = std::max<std::uint64_t>(2, bestSize / 50);

    if (last && upperLimit_) {
        const std::uint64_t ceiling = std::max<std::uint64_t>(*upperLimit_, bestSize);
        if (ceiling - lower <= threshold) {
            Finish();
            return;
        }
        // The space up to the limit is still unmeasured. With a best of 256, a lower neighbour of
        // 128 and a limit of 512, this tries 384 and 192.
        if (*upperLimit_ > bestSize) {
            AddPending(bestSize + (ceiling - bestSize) / 2);
            AddPending(lower + (bestSize - lower) / 2);
            StartPass();
            return;
        }
        upper = bestSize;
    } else {
        if (upper - lower <= threshold) {
            Finish();
            return;
        }
        if (!first && !last) {
            // Halves the gap on both sides: a best of 128 between 64 and 256 gives 96 and 192.
            AddPending(lower + (bestSize - lower) / 2);
            AddPending(bestSize + (upper - bestSize) / 2);
            StartPass();
            return;
        }
    }
    // The best size lies at an end of the range, so only one side is split, at its quarter points:
    // 128 to 256 gives 160, 192 and 224.
    AddPending(lower + (upper - lower) / 4);
    AddPending(lower + (upper - lower) / 2);
    AddPending(lower + 3 * (upper - lower) / 4);
    StartPass();
}

void CudaThroughputCalibration::AddPending(std::uint64_t batchSize)
{
    if (batchSize == 0 || batchSize > 0xFFFFFFFFu) {
        return;
    }
    const auto size = static_cast<std::uint32_t>(batchSize);
    // Only accepted sizes count as measured, so a rejected one can be planned again; the pass
    // limit bounds such repeats.
    const bool measured = std::any_of(results_.begin(), results_.end(),
                                      [&](const Result& result) { return result.batchSize == size; });
    if (measured || std::find(pending_.begin(), pending_.end(), size) != pending_.end()) {
        return;
    }
    pending_.push_back(size);
}

void CudaThroughputCalibration::StartPass()
{
    // Every proposed size was already measured, so nothing is left to refine.
    if (pending_.empty()) {
        Finish();
        return;
    }
    phase_ = Phase::Refining;
    MoveTo(pending_.front());
}

void CudaThroughputCalibration::Finish()
{
    phase_ = Phase::Done;
    // Parks the current size on the best one; once the phase is Done, further timings and
    // rejections change nothing.
    MoveTo(bestBatch_);
}

}  // namespace quenwick
