#pragma once

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <cstdint>
#include <functional>

namespace quenwick::viewer {

// One background build at a time, the newest request winning: a request or
// a retirement makes the running build stale and asks it to end early; a
// requested build starts once the running one has ended. Each build carries
// the generation it was started at.
class NewestBuildWorker {
public:
    // Builds report back on the context's thread.
    explicit NewestBuildWorker(QObject* context) : context_(context) {}
    NewestBuildWorker(const NewestBuildWorker&) = delete;
    NewestBuildWorker& operator=(const NewestBuildWorker&) = delete;
    ~NewestBuildWorker() { shutDown(); }

    // True when no build runs, so the requested one may start now.
    bool request();
    // Nothing is requested any more.
    void retire();
    bool pending() const { return pending_; }
    bool canStart() const { return pending_ && thread_ == nullptr; }
    // A request found nothing to build.
    void dropPending() { pending_ = false; }
    // Whether no request came after the build of that generation started.
    bool isCurrent(std::uint64_t generation) const { return generation == generation_; }

    // Runs the work on a thread of its own, then `finished` on the context's
    // thread with the build's generation; the worker is idle by then.
    void start(std::function<void()> work, std::function<void(std::uint64_t generation)> finished);
    // Ends a running build early and waits for it; it reports nothing.
    void shutDown();

private:
    QObject* context_;
    QThread* thread_ = nullptr;
    std::uint64_t generation_ = 0;
    bool pending_ = false;
};

}  // namespace quenwick::viewer
