#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quenwick {

// Finds the batch size of the best measured throughput: doubling from 1
// until two sizes in a row gain nothing, then refining around the best in
// up to eight passes. Each size is measured after two warm-up batches until
// five or more samples agree within 15 %.
class CudaThroughputCalibration {
public:
    enum class Phase : std::uint8_t { Start = 0, Doubling = 1, Refining = 2, Done = 3 };

    struct Result {
        std::uint32_t batchSize = 0;
        double throughput = 0.0;
    };

    // A batch of `batchSize` candidates that took this long; only batches of
    // the current size count.
    void RecordBatch(std::uint32_t batchSize, std::int64_t elapsedNanoseconds);
    // The current size could not be measured; unsafe marks it as a limit.
    void Reject(bool unsafe);

    std::uint32_t Current() const noexcept { return current_; }
    bool IsDone() const noexcept { return phase_ == Phase::Done; }
    Phase CurrentPhase() const noexcept { return phase_; }
    bool HasResults() const noexcept { return !results_.empty(); }
    std::size_t ResultCount() const noexcept { return results_.size(); }
    const std::vector<Result>& Results() const noexcept { return results_; }
    double BestThroughput() const noexcept { return bestThroughput_; }
    std::uint32_t BestBatch() const noexcept { return bestBatch_; }
    std::optional<std::uint32_t> UpperLimit() const noexcept { return upperLimit_; }

private:
    void Accept(double throughput);
    void MoveTo(std::uint32_t batchSize);
    void NextPending();
    void PlanPass();
    void AddPending(std::uint64_t batchSize);
    void StartPass();
    void Finish();

    std::uint32_t current_ = 1;
    std::uint32_t bestBatch_ = 1;
    double bestThroughput_ = 0.0;
    std::uint32_t doublingSteps_ = 0;
    std::uint32_t noGainCount_ = 0;
    Phase phase_ = Phase::Start;
    std::vector<double> samples_;
    std::uint64_t warmUp_ = 0;
    std::vector<Result> results_;
    std::vector<std::uint32_t> pending_;
    std::uint64_t pendingIndex_ = 0;
    std::uint32_t passes_ = 0;
    std::optional<std::uint32_t> upperLimit_;
};

}  // namespace quenwick
