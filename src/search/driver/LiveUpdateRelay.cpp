/*
 * Forwards live updates and picks those that need a timeline, remembering what was sampled last.
 * The members that remember this have no lock, so calls to Relay must not overlap.
 */
#include "search/driver/LiveUpdateRelay.h"

#include <utility>

namespace quenwick {

LiveUpdateRelay::LiveUpdateRelay(std::function<void(const SearchLiveUpdate&)> callerLiveUpdate,
                                 AsyncImprovementTimelineSampler* sampler, const SearchRequest& request,
                                 const std::vector<std::uint8_t>& scenarioBytes,
                                 const vantorel::ReplayIdentity& identity, const SearchRunControl* callerControl)
    : callerLiveUpdate_(std::move(callerLiveUpdate)),
      sampler_(sampler),
      request_(request),
      scenarioBytes_(scenarioBytes),
      identity_(identity),
      callerControl_(callerControl)
{
}

bool LiveUpdateRelay::NeedsTimeline(const SearchLiveUpdate& update) const
{
    // Iteration updates with counts 1, 1, 3 are sampled at the first and the third: a repeated
    // count brings nothing new, and a skipped one is not made up for.
    return update.fromIteration ? update.improvementCount > lastSampledImprovementCount_ : !baselineSampled_;
}

void LiveUpdateRelay::MarkSampled(const SearchLiveUpdate& update)
{
    if (update.fromIteration) {
        lastSampledImprovementCount_ = update.improvementCount;
    } else {
        baselineSampled_ = true;
    }
}

void LiveUpdateRelay::Relay(const SearchLiveUpdate& update)
{
    const bool needsTimeline = NeedsTimeline(update);
    if (sampler_ != nullptr) {
        callerLiveUpdate_(update);
        if (needsTimeline) {
            sampler_->Post(update);
            MarkSampled(update);
        }
        return;
    }
    if (!needsTimeline) {
        callerLiveUpdate_(update);
        return;
    }
    // Opened at the first update that needs it and kept, so later improvements skip the cost of
    // loading the scenario.
    if (!sampling_) {
        sampling_ = OpenTimelineSamplingSandbox(request_, scenarioBytes_, identity_);
    }
    SearchLiveUpdate sampled = update;
    sampled.timeline = SampleRunTimeline(*sampling_, update.inputs, callerControl_, false);
    callerLiveUpdate_(sampled);
    // Marked last: if the sampling or the callback throws, the update does not count as sampled.
    MarkSampled(update);
}

}  // namespace quenwick
