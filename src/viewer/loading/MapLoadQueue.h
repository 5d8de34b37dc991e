#pragma once

#include "viewer/runs/PhysicsBackend.h"

#include <QtCore/QString>
#include <QtCore/QThread>

#include <cstdint>
#include <optional>

namespace quenwick::viewer {

// A map the viewer is asked to load.
struct RaceViewerMapLoadRequest {
    QString packsDirectory;
    QString replayPath;
    PhysicsBackend backend = PhysicsBackend::OptimizedCpu;

    bool operator==(const RaceViewerMapLoadRequest&) const = default;
};

// Map loads one worker at a time: the running one, the newest request that
// waits for it, and the request that failed last. Each load has a
// generation; only the newest one's result counts.
class MapLoadQueue {
public:
    MapLoadQueue() = default;
    MapLoadQueue(const MapLoadQueue&) = delete;
    MapLoadQueue& operator=(const MapLoadQueue&) = delete;
    // Waits for a running worker.
    ~MapLoadQueue();

    bool busy() const { return thread_ != nullptr; }
    bool hasWaiting() const { return waiting_.has_value(); }
    // A newer request replaces the one waiting.
    void wait(const RaceViewerMapLoadRequest& request) { waiting_ = request; }
    void dropWaiting() { waiting_.reset(); }
    std::optional<RaceViewerMapLoadRequest> takeWaiting();

    // The generation of a load about to start.
    std::uint64_t nextGeneration() { return ++generation_; }
    void track(QThread* thread) { thread_ = thread; }
    bool isNewest(std::uint64_t generation) const { return generation == generation_; }
    // A thread that ended; only the running load's is forgotten.
    void finishThread(QThread* thread);
    // Ends a running worker early and waits for it.
    void interrupt();

    // Waiting search results do not start the failed request again.
    void rememberFailure(const RaceViewerMapLoadRequest& request) { failed_ = request; }
    void forgetFailure() { failed_.reset(); }
    bool failedLast(const RaceViewerMapLoadRequest& request) const { return failed_ == request; }

private:
    QThread* thread_ = nullptr;
    std::optional<RaceViewerMapLoadRequest> waiting_;
    std::optional<RaceViewerMapLoadRequest> failed_;
    std::uint64_t generation_ = 0;
};

}  // namespace quenwick::viewer
