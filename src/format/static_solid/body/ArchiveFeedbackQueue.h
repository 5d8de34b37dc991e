#pragma once

#include "engine/core/Types.h"

#include <array>

class CClassicBufferCrypted;

namespace DodoFormat {

// Class ids fed into a decrypting stream whose mixing is deferred to the
// next input fetch, with counts of every feed accepted.
class ArchiveFeedbackQueue {
public:
    static constexpr u32 Capacity = 128;

    // False when Capacity ids are already waiting.
    bool Queue(u32 classId);
    // Mixes the waiting ids into the source in order and empties the queue.
    void FlushInto(CClassicBufferCrypted& source);

    void CountFeed(bool referenced);

    u32 QueuedCount() const { return queued_; }
    u32 FeedCount() const { return feeds_; }
    u32 ReferencedFeedCount() const { return referencedFeeds_; }

private:
    std::array<u32, Capacity> ids_{};
    u32 queued_ = 0;
    u32 feeds_ = 0;
    u32 referencedFeeds_ = 0;
};

}  // namespace DodoFormat
