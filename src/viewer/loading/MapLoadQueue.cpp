/*
 * Takes the waiting request out of the queue and lets go of worker threads, either when they end
 * or by stopping them.
 */
#include "viewer/loading/MapLoadQueue.h"

namespace quenwick::viewer {

MapLoadQueue::~MapLoadQueue()
{
    interrupt();
}

std::optional<RaceViewerMapLoadRequest> MapLoadQueue::takeWaiting()
{
    std::optional<RaceViewerMapLoadRequest> request = std::move(waiting_);
    // Moving from an optional leaves it engaged, so this reset is what makes hasWaiting() false.
    waiting_.reset();
    return request;
}

void MapLoadQueue::finishThread(QThread* thread)
{
    if (thread_ == thread) {
        thread_ = nullptr;
    }
}

void MapLoadQueue::interrupt()
{
    if (thread_ == nullptr) {
        return;
    }
    thread_->requestInterruption();
    thread_->quit();
    thread_->wait();
    thread_ = nullptr;
}

}  // namespace quenwick::viewer
