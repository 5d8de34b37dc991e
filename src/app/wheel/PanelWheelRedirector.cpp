/*
 * Filters the wheel events of the window the item is in and turns those over the item into a
 * direct write of contentY. itemChange moves the filter along through setWatchedWindow whenever
 * the scene changes; eventFilter then asks FindWheelTarget for a target and falls back to
 * flickable_. The flickable and the window are held by QPointer, so each reads as null once
 * destroyed and is tested before use.
 */
#include "app/wheel/PanelWheelRedirector.h"

#include <QtGui/QWheelEvent>

#include <algorithm>

namespace quenwick::app {

namespace panel_wheel_redirector_detail {

// Touchpads report small pixel steps; this makes them feel like a wheel.
constexpr double kPixelDeltaScale = 2.5;

// Goes by property names rather than by type, so a ListView or any other item with these three
// properties counts.
bool isScrollable(const QQuickItem* item)
{
    const QMetaObject* meta = item->metaObject();
    return meta->indexOfProperty("contentY") >= 0 && meta->indexOfProperty("contentHeight") >= 0 &&
           meta->indexOfProperty("interactive") >= 0;
}

double realProperty(const QQuickItem* item, const char* name)
{
    return item->property(name).toDouble();
}

}  // namespace panel_wheel_redirector_detail

PanelWheelRedirector::PanelWheelRedirector(QQuickItem* parent) : QQuickItem(parent)
{
    // Presses are left to the controls beneath; the wheel arrives through the window's filter, not
    // through this item's own handlers.
    setAcceptedMouseButtons(Qt::NoButton);
    // A parent already in a window announced the scene change while the
    // base was being built, before this class's override existed.
    setWatchedWindow(window());
}

PanelWheelRedirector::~PanelWheelRedirector()
{
    if (!watchedWindow_.isNull()) {
        watchedWindow_->removeEventFilter(this);
    }
}

void PanelWheelRedirector::setFlickable(QQuickItem* flickable)
{
    if (flickable_.data() == flickable) {
        return;
    }
    flickable_ = flickable;
    emit flickableChanged();
}

void PanelWheelRedirector::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        setWatchedWindow(value.window);
    }
}

void PanelWheelRedirector::setWatchedWindow(QQuickWindow* window)
{
    if (watchedWindow_.data() == window) {
        return;
    }
    if (!watchedWindow_.isNull()) {
        watchedWindow_->removeEventFilter(this);
    }
    watchedWindow_ = window;
    // A null window, as when the item leaves its scene, only takes the old filter off.
    if (window != nullptr) {
        window->installEventFilter(this);
    }
}

bool PanelWheelRedirector::eventFilter(QObject* watched, QEvent* event)
{
    if (watchedWindow_.isNull() || watched != watchedWindow_.data() || event->type() != QEvent::Wheel ||
        !isVisible() || flickable_.isNull()) {
        return false;
    }
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPointF scenePosition = wheel->position();
    if (!contains(mapFromScene(scenePosition))) {
        return false;
    }
    // Pixel steps come first: 10 pixels move the content by 25. A plain wheel has none, so its
    // angle is used, 120 for a usual notch. A purely horizontal turn gives 0 in both and passes
    // on.
    double delta = wheel->pixelDelta().y() * panel_wheel_redirector_detail::kPixelDeltaScale;
    if (delta == 0.0) {
        delta = wheel->angleDelta().y();
    }
    if (delta == 0.0) {
        return false;
    }
    QQuickItem* target = FindWheelTarget(parentItem(), flickable_.data(), scenePosition);
    if (target == nullptr) {
        target = flickable_.data();
    }
    // Content shorter than the item gives 0 here, which keeps the clamp's bounds in order. With a
    // height of 400 and content of 1000 the limit is 600, so a delta of -120 at 580 stops at 600.
    const double maximumY =
        std::max(panel_wheel_redirector_detail::realProperty(target, "contentHeight") - target->height(), 0.0);
    const double newY =
        std::clamp(panel_wheel_redirector_detail::realProperty(target, "contentY") - delta, 0.0, maximumY);
    target->setProperty("contentY", newY);
    event->accept();
    return true;
}

QQuickItem* FindWheelTarget(QQuickItem* item, const QQuickItem* excluded, const QPointF& scenePosition)
{
    if (item == nullptr || !item->isVisible() || !item->isEnabled()) {
        return nullptr;
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = FindWheelTarget(child, excluded, scenePosition)) {
            return found;
        }
    }
    // The half unit keeps a rounding difference from counting as room to scroll: content of 400.4
    // in a height of 400 is passed over.
    if (item != excluded && panel_wheel_redirector_detail::isScrollable(item) &&
        item->property("interactive").toBool() &&
        panel_wheel_redirector_detail::realProperty(item, "contentHeight") > item->height() + 0.5 &&
        IsPointInsideVisibleItem(item, scenePosition)) {
        return item;
    }
    return nullptr;
}

bool IsPointInsideVisibleItem(const QQuickItem* item, const QPointF& scenePosition)
{
    if (!item->isVisible() || !item->isEnabled() || !item->contains(item->mapFromScene(scenePosition))) {
        return false;
    }
    for (const QQuickItem* ancestor = item->parentItem(); ancestor != nullptr; ancestor = ancestor->parentItem()) {
        if (!ancestor->isVisible() || !ancestor->isEnabled()) {
            return false;
        }
        // A row scrolled out of its list still contains the point by its own geometry; only the
        // clipping ancestor shows that it is out of sight there.
        if (ancestor->clip() && !ancestor->contains(ancestor->mapFromScene(scenePosition))) {
            return false;
        }
    }
    return true;
}

}  // namespace quenwick::app
