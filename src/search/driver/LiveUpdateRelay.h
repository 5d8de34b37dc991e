#pragma once

#include "search/records/SearchRequest.h"
#include "search/records/SearchResult.h"
#include "search/records/SearchRunControl.h"
#include "search/timeline/AsyncImprovementTimelineSampler.h"
#include "search/timeline/TimelineSampling.h"

#include "vantorel/validation/ValidationTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quenwick {

// Stands between an algorithm's live updates and the caller's, so that the
// baseline and each new improvement carry the run's timeline. Without a
// sampler the timeline is sampled here, on the searching thread, and the
// update waits for it; with one (GPU runs) every update goes on at once and
// the sampler delivers the sampled ones to the improvement callback.
class LiveUpdateRelay {
public:
    // The request, bytes, identity, caller's control and sampler must
    // outlive the relay; the sampler may be null.
    LiveUpdateRelay(std::function<void(const SearchLiveUpdate&)> callerLiveUpdate,
                    AsyncImprovementTimelineSampler* sampler, const SearchRequest& request,
                    const std::vector<std::uint8_t>& scenarioBytes, const vantorel::ReplayIdentity& identity,
                    const SearchRunControl* callerControl);

    void Relay(const SearchLiveUpdate& update);

private:
    bool NeedsTimeline(const SearchLiveUpdate& update) const;
    void MarkSampled(const SearchLiveUpdate& update);

    std::function<void(const SearchLiveUpdate&)> callerLiveUpdate_;
    AsyncImprovementTimelineSampler* sampler_;
    const SearchRequest& request_;
    const std::vector<std::uint8_t>& scenarioBytes_;
    const vantorel::ReplayIdentity& identity_;
    const SearchRunControl* callerControl_;
    bool baselineSampled_ = false;
    std::uint64_t lastSampledImprovementCount_ = 0;
    std::optional<TimelineSamplingSandbox> sampling_;
};

}  // namespace quenwick
