#pragma once

#include <cstdint>
#include <deque>

namespace quenwick::app {

// Iterations per second over the last 10 s of a run: the first 10 s count
// from the start, later the count's increase since the window's start,
// interpolated between the two samples around it.
class ThroughputWindow {
public:
    static constexpr std::int64_t kSpanNs = 10'000'000'000;

    ThroughputWindow();

    // Records a statistics report; a report older or smaller than the
    // newest sample starts the window again.
    double update(std::uint64_t iterationCount, std::int64_t elapsedNs);

    std::size_t sampleCount() const { return samples_.size(); }

private:
    struct Sample {
        std::int64_t elapsedNs;
        double count;
    };

    void restart();

    std::deque<Sample> samples_;
};

}  // namespace quenwick::app
