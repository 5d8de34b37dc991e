/*
 * Runs builds one at a time, each on its own thread, and marks a running one stale when a newer
 * request comes. request and retire raise the generation; start records it and hands it back at
 * the end, where isCurrent can compare it.
 */
#include "viewer/preview/NewestBuildWorker.h"

#include <utility>

namespace quenwick::viewer {

bool NewestBuildWorker::request()
{
    ++generation_;
    pending_ = true;
    if (thread_) {
        thread_->requestInterruption();
        return false;
    }
    return true;
}

void NewestBuildWorker::retire()
{
    ++generation_;
    pending_ = false;
    if (thread_) {
        thread_->requestInterruption();
    }
}

void NewestBuildWorker::start(std::function<void()> work, std::function<void(std::uint64_t generation)> finished)
{
    pending_ = false;
    const std::uint64_t generation = generation_;
    QThread* thread = QThread::create(std::move(work));
    thread_ = thread;
    QObject::connect(thread, &QThread::finished, context_,
                     [this, thread, generation, finished = std::move(finished)] {
                         if (thread_ == thread) {
                             thread_ = nullptr;
                         }
                         // Called after thread_ is cleared, so the callback may start the next
                         // build.
                         finished(generation);
                     });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void NewestBuildWorker::shutDown()
{
    if (!thread_) {
        return;
    }
    // Cuts the context's connection alone; the one to deleteLater stays and still frees the thread
    // object.
    QObject::disconnect(thread_, nullptr, context_, nullptr);
    thread_->requestInterruption();
    thread_->quit();
    thread_->wait();
    thread_ = nullptr;
}

}  // namespace quenwick::viewer
