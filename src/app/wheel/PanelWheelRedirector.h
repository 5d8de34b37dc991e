#pragma once

#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quenwick::app {

// An invisible item over the settings panel that takes every wheel event
// over its area and scrolls with it: the scrollable list under the pointer
// when one can scroll, else the panel's own flickable. The panel's other
// controls (sliders, combo boxes) never see the wheel.
class PanelWheelRedirector : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QQuickItem* flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(bool blocking READ blocking CONSTANT)

public:
    explicit PanelWheelRedirector(QQuickItem* parent = nullptr);
    ~PanelWheelRedirector() override;

    QQuickItem* flickable() const { return flickable_.data(); }
    void setFlickable(QQuickItem* flickable);
    bool blocking() const { return true; }

signals:
    void flickableChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setWatchedWindow(QQuickWindow* window);

    QPointer<QQuickItem> flickable_;
    QPointer<QQuickWindow> watchedWindow_;
};

// The deepest-first scrollable item under the scene position, searched from
// the item down, never the excluded item itself; null when none can scroll.
QQuickItem* FindWheelTarget(QQuickItem* item, const QQuickItem* excluded, const QPointF& scenePosition);

// Visible and enabled, under the position, and not clipped away by an ancestor.
bool IsPointInsideVisibleItem(const QQuickItem* item, const QPointF& scenePosition);

}  // namespace quenwick::app
