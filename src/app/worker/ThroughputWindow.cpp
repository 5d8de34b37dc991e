/*
 * Works out a sliding rate from a queue of samples in time order: update adds at the back, drops
 * what the window has passed at the front and measures from the window's start.
 */
#include "app/worker/ThroughputWindow.h"

#include <algorithm>

namespace quenwick::app {

double ThroughputWindow::update(std::uint64_t iterationCount, std::int64_t elapsedNs)
{
    const double count = static_cast<double>(iterationCount);
    if (!samples_.empty() && (elapsedNs < samples_.back().elapsedNs || samples_.back().count > count)) {
        samples_.clear();
    }
    if (!samples_.empty() && elapsedNs == samples_.back().elapsedNs) {
        // Replacing the count keeps sample times strictly rising.
        samples_.back().count = count;
    } else {
        samples_.push_back({elapsedNs, count});
    }
    const std::int64_t windowStart = std::max(elapsedNs, kSpanNs) - kSpanNs;
    // One sample at or before the window's start is kept for the interpolation.
    while (samples_.size() > 1 && samples_[1].elapsedNs <= windowStart) {
        samples_.pop_front();
    }
    double baseTime = static_cast<double>(samples_.front().elapsedNs);
    double baseCount = samples_.front().count;
    if (samples_.size() > 1 && samples_.front().elapsedNs < windowStart) {
        const Sample& next = samples_[1];
        const double span = (static_cast<double>(next.elapsedNs) - baseTime) / 1e9;
        const double fraction = span > 0.0 ? ((static_cast<double>(windowStart) - baseTime) / 1e9) / span : 0.0;
        // With samples of 100 at 12 s and 300 at 16 s, a start at 15 s gives 250.
        baseCount += (next.count - baseCount) * fraction;
        baseTime = static_cast<double>(windowStart);
    }
    const double seconds = (static_cast<double>(elapsedNs) - baseTime) / 1e9;
    rate_ = seconds > 0.0 ? (count - baseCount) / seconds : 0.0;
    return rate_;
}

}  // namespace quenwick::app
