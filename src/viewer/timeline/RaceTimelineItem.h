#pragma once

#include "viewer/controller/RaceViewerController.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtQuick/QQuickPaintedItem>

#include <cstdint>

namespace quenwick::viewer {

// The vertical input timeline of the selected run: steering, gas and brake
// tick by tick around a fixed playhead, time running downwards, with a
// ruler at the left. Dragging seeks (at most one seek per 16 ms reaches the
// viewer, the last one always), a right drag or Ctrl and the wheel zoom, the
// wheel alone steps ten ticks a notch. It owns no run data.
class RaceTimelineItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(quenwick::viewer::RaceViewerController* viewer READ viewer WRITE setViewer NOTIFY viewerChanged)
    Q_PROPERTY(double pixelsPerTick READ pixelsPerTick WRITE setPixelsPerTick NOTIFY pixelsPerTickChanged)
    Q_PROPERTY(bool darkMode READ darkMode WRITE setDarkMode NOTIFY darkModeChanged)

public:
    explicit RaceTimelineItem(QQuickItem* parent = nullptr);

    RaceViewerController* viewer() const { return viewer_.data(); }
    void setViewer(RaceViewerController* viewer);
    double pixelsPerTick() const { return pixelsPerTick_; }
    void setPixelsPerTick(double value);
    bool darkMode() const { return darkMode_; }
    void setDarkMode(bool value);

    void paint(QPainter* painter) override;

signals:
    void viewerChanged();
    void pixelsPerTickChanged();
    void darkModeChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class DragMode : std::int32_t { None = 0, Seek = 1, Zoom = 2 };

    bool acceptsInput() const;
    void flushPendingSeek();
    void requestSeek(std::int64_t timeMs);
    void finishDrag();
    void paintRuler(QPainter* painter, double playheadY, double tickAtPlayhead, std::int64_t firstTick,
                    std::int64_t lastTick, qlonglong tickCount) const;

    QPointer<RaceViewerController> viewer_;
    QTimer seekTimer_;
    QElapsedTimer seekClock_;
    double pixelsPerTick_ = 3.0;
    bool darkMode_ = false;
    bool pendingSeek_ = false;
    std::int64_t pendingSeekMs_ = 0;
    std::int64_t dragStartTimeMs_ = 0;
    double pressY_ = 0.0;
    double pressPixelsPerTick_ = 3.0;
    DragMode dragMode_ = DragMode::None;
};

}  // namespace quenwick::viewer
