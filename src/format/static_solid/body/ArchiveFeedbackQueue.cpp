/*
 * Keeps class ids in arrival order until they are mixed into the decrypting source; the feed
 * counters are separate and are not reset by a flush.
 */
#include "format/static_solid/body/ArchiveFeedbackQueue.h"

#include "format/archive/CClassicBufferCrypted.h"

#include <limits>

namespace DodoFormat {

bool ArchiveFeedbackQueue::Queue(u32 classId)
{
    if (queued_ >= Capacity) {
        return false;
    }
    ids_[queued_++] = classId;
    return true;
}

void ArchiveFeedbackQueue::FlushInto(CClassicBufferCrypted& source)
{
    for (u32 i = 0; i < queued_; ++i) {
        source.MixNat32(ids_[i]);
    }
    queued_ = 0;
}

void ArchiveFeedbackQueue::CountFeed(bool referenced)
{
    // The counters stop at 4294967295 instead of wrapping back to zero.
    constexpr u32 saturated = std::numeric_limits<u32>::max();
    if (feeds_ != saturated) {
        ++feeds_;
    }
    if (referenced && referencedFeeds_ != saturated) {
        ++referencedFeeds_;
    }
}

}  // namespace DodoFormat
