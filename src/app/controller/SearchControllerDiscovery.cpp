// Looking for the game's Packs directory once, shortly after start-up, when
// none is set; what it finds is offered, never applied.

#include "app/controller/SearchController.h"

#include "app/discovery/PacksDirectoryDiscovery.h"

#include <QtCore/QMetaObject>
#include <QtCore/QTimer>

namespace quenwick::app {

namespace search_controller_discovery_detail {

// The default places are searched once per process, whichever controller
// asks first.
std::atomic<bool> defaultDiscoveryScheduled{false};

}  // namespace search_controller_discovery_detail

void SearchController::scheduleAutoDetectPacksDirectory(const std::optional<QStringList>& candidates)
{
    // Tested before the process-wide flag, so a controller that already has a directory does not
    // use up the single default search.
    if (discoveryScheduled_ || !plain_.packsDirectory().trimmed().isEmpty()) {
        return;
    }
    // exchange returns the previous value: the first caller gets false and goes on, later ones get
    // true and stop. Callers with their own candidates leave the flag alone.
    if (!candidates && search_controller_discovery_detail::defaultDiscoveryScheduled.exchange(true)) {
        return;
    }
    discoveryScheduled_ = true;
    // The zero delay lets construction finish first. With the controller as context, the call is
    // dropped if it is destroyed before then.
    QTimer::singleShot(0, this, [this, candidates] { startPacksDirectoryDiscovery(candidates); });
}

void SearchController::startPacksDirectoryDiscovery(const std::optional<QStringList>& candidates)
{
    if (!plain_.packsDirectory().trimmed().isEmpty() || !discoveryThread_.isNull()) {
        return;
    }
    // The shared flag is copied into the worker, so the budget's pointer to it stays valid for the
    // whole walk.
    QThread* thread = QThread::create([controller = this, candidates, cancelled = discoveryCancelled_] {
        DiscoveryBudget budget(cancelled.get());
        const QString found = candidates ? FindFirstPacksDirectory(*candidates, budget) : DiscoverPacksDirectory(budget);
        QMetaObject::invokeMethod(
            controller, [controller, found] { controller->onPacksDirectoryDiscovered(found); }, Qt::QueuedConnection);
    });
    discoveryThread_ = thread;
    connect(
        thread, &QThread::finished, this,
        [this, thread] {
            if (discoveryThread_.data() == thread) {
                discoveryThread_ = nullptr;
            }
            thread->deleteLater();
        },
        Qt::QueuedConnection);
    thread->start(QThread::InheritPriority);
}

void SearchController::onPacksDirectoryDiscovered(const QString& directory)
{
    // The user may have set a directory during the walk; a late find must not be offered then.
    if (directory.isEmpty() || !plain_.packsDirectory().trimmed().isEmpty()) {
        return;
    }
    autoDetectedPacksDirectory_ = directory;
    emit autoDetectedPacksDirectoryChanged();
}

}  // namespace quenwick::app
