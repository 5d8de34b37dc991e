#pragma once

#include <cstdint>
#include <deque>

namespace quenwick::app {

// Iterations per second over the last 10 s of a run's iterations: the first
// 10 s count from the run's first report, so the start-up before it (the
// packs opened, the map loaded, the baseline run) is no time of the search's;
// later the count's increase since the window's start, interpolated between
// the two samples around it.
class ThroughputWindow {
public:
    static constexpr std::int64_t kSpanNs = 10'000'000'000;

    // Records a statistics report; a report older or smaller than the
    // newest sample starts the window again from it. Until a second report
    // shows the time passing, the rate is 0.
    double update(std::uint64_t iterationCount, std::int64_t elapsedNs);
    // The rate of the newest update.
    double rate() const { return rate_; }

    std::size_t sampleCount() const { return samples_.size(); }

private:
    struct Sample {
        std::int64_t elapsedNs;
        double count;
    };

    std::deque<Sample> samples_;
    double rate_ = 0.0;
};

}  // namespace quenwick::app
