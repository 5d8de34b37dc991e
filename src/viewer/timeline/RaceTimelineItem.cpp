/*
 * Draws a run's inputs as a vertical strip, with time running downwards past a playhead fixed at
 * mid-height, and turns mouse and wheel gestures into seeking and zooming. Painting reads the time
 * and inputs afresh from the controller, whose signals merely schedule a repaint. Seek drags go
 * through requestSeek, which limits how often the controller is moved and holds the latest target
 * until the timer or the end of the drag flushes it. The controller may be destroyed while the
 * item lives on, so the viewer pointer has to be tested before use.
 */
#include "viewer/timeline/RaceTimelineItem.h"

#include "search/text/DurationText.h"

#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygonF>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quenwick::viewer {

namespace race_timeline_item_detail {

// At 1 pixel per tick a 600-pixel-high item spans 600 ticks; at 12 it spans 50.
constexpr double MinPixelsPerTick = 1.0;
constexpr double MaxPixelsPerTick = 12.0;
// Seeks during a drag are at least this far apart, which allows about 60 a second.
constexpr qint64 SeekIntervalMs = 16;
constexpr double RulerWidth = 52.0;
// The band holds three lanes: brake 12, gas 24 and brake 12 pixels wide.
constexpr double BandWidth = 48.0;

// PaletteFor fills these colours by position, so a field added or moved here needs the same change
// in both of its tables.
struct Palette {
    QColor background, emptyText, rulerFill, rulerSeparator, bandFill, bandLines, labelPen, tenPen, minorBase,
        labelText, playhead;
};

const Palette& PaletteFor(bool dark)
{
    static const Palette darkPalette{
        QColor(0x10, 0x14, 0x12), QColor(0x77, 0x80, 0x79), QColor(0x0c, 0x10, 0x0e), QColor(0x2b, 0x33, 0x2f),
        QColor(0x17, 0x1d, 0x1a), QColor(0x29, 0x31, 0x2c), QColor(0x9a, 0xa6, 0x9e), QColor(0x59, 0x63, 0x5d),
        QColor(0x34, 0x3b, 0x37), QColor(0xae, 0xb8, 0xb0), QColor(0xf3, 0xc8, 0x5b)};
    static const Palette lightPalette{
        QColor(0xf4, 0xf5, 0xf2), QColor(0x66, 0x70, 0x64), QColor(0xee, 0xf2, 0xed), QColor(0xcb, 0xd1, 0xc8),
        QColor(0xe1, 0xe5, 0xdf), QColor(0xcb, 0xd1, 0xc8), QColor(0x66, 0x70, 0x64), QColor(0xae, 0xb8, 0xb0),
        QColor(0xcb, 0xd1, 0xc8), QColor(0x66, 0x70, 0x64), QColor(0x9a, 0x5b, 0x28)};
    return dark ? darkPalette : lightPalette;
}

double Clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Fades the single-tick marks in as the zoom grows: invisible up to 5 pixels per tick, half
// transparent at 6 and opaque at 7. From there the colour blends into that of the ten-tick marks,
// halfway at 9.5 and fully at 12.
QColor MinorColor(const Palette& palette, double pixelsPerTick)
{
    QColor color = palette.minorBase;
    if (pixelsPerTick <= 7.0) {
        color.setAlphaF(static_cast<float>(Clamp01((pixelsPerTick - 5.0) / 2.0)));
        return color;
    }
    const double weight = Clamp01((pixelsPerTick - 7.0) / 5.0);
    const QColor& to = palette.tenPen;
    const auto mix = [weight](float from, float towards) {
        return static_cast<float>(static_cast<double>(from) + static_cast<double>(towards - from) * weight);
    };
    return QColor::fromRgbF(mix(color.redF(), to.redF()), mix(color.greenF(), to.greenF()),
                            mix(color.blueF(), to.blueF()), mix(color.alphaF(), to.alphaF()));
}

QPen CosmeticPen(const QColor& color)
{
    QPen pen(color, 1.0);
    // A cosmetic pen stays one pixel wide under any scaling of the painter.
    pen.setCosmetic(true);
    return pen;
}

}  // namespace race_timeline_item_detail

RaceTimelineItem::RaceTimelineItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptHoverEvents(true);
    setAntialiasing(false);
    // Opaque painting promises that paint covers the whole item, which is why paint starts by
    // filling its full bounds.
    setOpaquePainting(true);
    setCursor(QCursor(Qt::SizeVerCursor));
    // Each start gives one flush at most; requestSeek starts the timer again when another seek has
    // to wait.
    seekTimer_.setSingleShot(true);
    seekTimer_.setTimerType(Qt::PreciseTimer);
    connect(&seekTimer_, &QTimer::timeout, this, &RaceTimelineItem::flushPendingSeek);
}

void RaceTimelineItem::setViewer(RaceViewerController* viewer)
{
    // Only the same live viewer returns early; setting null again still runs the reset and emits
    // the signal.
    if (viewer == viewer_.data() && viewer_) {
        return;
    }
    // A waiting seek or a running drag refers to the old viewer's times, so both are dropped
    // before the new one is set.
    seekTimer_.stop();
    pendingSeek_ = false;
    dragMode_ = DragMode::None;
    seekClock_.invalidate();
    if (viewer_) {
        // This also removes the destroyed handler. If it stayed connected, the old viewer's end
        // would clear the pointer to the new one.
        disconnect(viewer_.data(), nullptr, this, nullptr);
    }
    viewer_ = viewer;
    if (viewer) {
        const auto repaint = [this] { update(); };
        connect(viewer, &RaceViewerController::timeChanged, this, repaint);
        connect(viewer, &RaceViewerController::timelineChanged, this, repaint);
        connect(viewer, &RaceViewerController::stateChanged, this, repaint);
        // Bindings are told as well, so they don't go on holding a viewer that is gone.
        connect(viewer, &QObject::destroyed, this, [this] {
            viewer_.clear();
            update();
            emit viewerChanged();
        });
    }
    update();
    emit viewerChanged();
}

void RaceTimelineItem::setPixelsPerTick(double value)
{
    using namespace race_timeline_item_detail;
    // Clamping comes before the comparison, so zooming further at a limit emits nothing. The fuzzy
    // comparison is relative and unsuited to values near zero, which the minimum of 1 rules out.
    const double clamped = std::clamp(value, MinPixelsPerTick, MaxPixelsPerTick);
    if (qFuzzyCompare(clamped, pixelsPerTick_)) {
        return;
    }
    pixelsPerTick_ = clamped;
    update();
    emit pixelsPerTickChanged();
}

void RaceTimelineItem::setDarkMode(bool value)
{
    if (value == darkMode_) {
        return;
    }
    darkMode_ = value;
    update();
    emit darkModeChanged();
}

void RaceTimelineItem::paint(QPainter* painter)
{
    using namespace race_timeline_item_detail;
    const Palette& palette = PaletteFor(darkMode_);
    const QRectF bounds = boundingRect();
    const double width = bounds.width();
    const double height = bounds.height();
    painter->fillRect(bounds, palette.background);

    RaceViewerController* viewer = viewer_.data();
    if (!viewer || !viewer->loaded() || viewer->tickCount() < 1) {
        painter->setPen(palette.emptyText);
        painter->drawText(bounds.adjusted(18, 18, -18, -18), Qt::AlignCenter | Qt::TextWordWrap,
                          QStringLiteral("Search run inputs appear here"));
        return;
    }
    const double playheadY = height / 2.0;
    const double scale = pixelsPerTick_;
    // The tick is fractional so that the strip scrolls smoothly: 1234 ms with 10 ms ticks is
    // 123.4.
    const double tickAtPlayhead =
        static_cast<double>(viewer->timeMs()) / static_cast<double>(viewer->tickDurationMs());
    const double bandLeft = width / 2.0 - 24.0;
    const qlonglong tickCount = viewer->tickCount();

    painter->fillRect(QRectF(0, 0, RulerWidth, height), palette.rulerFill);
    painter->setPen(palette.rulerSeparator);
    painter->drawLine(QPointF(50, 0), QPointF(50, height));
    painter->fillRect(QRectF(bandLeft, 0, BandWidth, height), palette.bandFill);
    painter->setPen(palette.bandLines);
    for (const double x : {bandLeft, bandLeft + 12, bandLeft + 36, bandLeft + 48}) {
        painter->drawLine(QPointF(x, 0), QPointF(x, height));
    }

    // The range covers the visible ticks plus a margin at both ends, held within the run. With
    // height 400, 4 pixels per tick and tick 100 at the playhead, first is 50, start is 49 and end
    // is 151.
    const auto first = static_cast<std::int64_t>(std::floor(tickAtPlayhead - playheadY / scale));
    const std::int64_t start = std::max<std::int64_t>(first, 1) - 1;
    const std::int64_t end = std::min<std::int64_t>(
        static_cast<std::int64_t>(std::ceil((height - playheadY) / scale + tickAtPlayhead)) + 1, tickCount - 1);

    QFont font = painter->font();
    font.setPixelSize(10);
    painter->setFont(font);

    // Both sides share the smaller free width, so equal steering to the left and right has equal
    // length. At width 300 the right has 116 pixels and the left 72, so the limit is 72. An item
    // too narrow for bars gets 0.
    const double steeringLimit =
        std::max(0.0, std::min(width - (bandLeft + BandWidth) - 10.0, bandLeft - RulerWidth - 2.0));
    // The end can lie before the start when the playhead is far past the last tick. Without the
    // floor at 0, a negative count would turn into a huge reserve.
    const auto capacity = static_cast<std::size_t>(std::max<std::int64_t>(end - start + 2, 0));
    // Rectangles are collected by kind, so each list is drawn in one call with one brush.
    std::vector<QRectF> steerLeft, steerRight, gas, brakeLeft, brakeRight;
    for (auto* list : {&steerLeft, &steerRight, &gas, &brakeLeft, &brakeRight}) {
        list->reserve(capacity);
    }
    for (std::int64_t tick = start; tick <= end; ++tick) {
        // This is the tick's upper edge: the tick at the playhead starts at mid-height, later ones
        // lie below.
        const double y = (static_cast<double>(tick) - tickAtPlayhead) * scale + playheadY;
        const TickInputs inputs = viewer->inputsAtTick(tick);
        // The clamp keeps a bar within the steering limit even if the input exceeds full lock.
        const double steering = std::clamp(static_cast<double>(inputs.steering), -1.0, 1.0);
        const double steeringLength = std::fabs(steering) * steeringLimit;
        if (steering < 0) {
            steerLeft.emplace_back(bandLeft - steeringLength, y, steeringLength, scale);
        } else if (steering > 0) {
            steerRight.emplace_back(bandLeft + BandWidth, y, steeringLength, scale);
        }
        if (inputs.accelerate > 0) {
            gas.emplace_back(bandLeft + 12, y, 24, scale);
        }
        if (inputs.brake > 0) {
            brakeLeft.emplace_back(bandLeft, y, 12, scale);
            brakeRight.emplace_back(bandLeft + 36, y, 12, scale);
        }
    }
    painter->setPen(Qt::NoPen);
    const auto drawAll = [painter](const std::vector<QRectF>& rects, const QColor& color) {
        painter->setBrush(color);
        painter->drawRects(rects.data(), static_cast<int>(rects.size()));
    };
    const QColor steeringColor(0x4f, 0x9d, 0xdd);
    const QColor gasColor(0x3d, 0xbd, 0x73);
    const QColor brakeColor(0xdf, 0x55, 0x55);
    drawAll(steerLeft, steeringColor);
    drawAll(steerRight, steeringColor);
    drawAll(gas, gasColor);
    drawAll(brakeLeft, brakeColor);
    drawAll(brakeRight, brakeColor);

    // The ruler goes over the bars, and the playhead is drawn after it so that it stays visible
    // across everything.
    paintRuler(painter, playheadY, tickAtPlayhead, start, end, tickCount);

    QPen playheadPen(palette.playhead, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(playheadPen);
    painter->drawLine(QPointF(0, playheadY), QPointF(width, playheadY));
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette.playhead);
    // A small triangle with its tip at the right edge; it fits in the 10 pixels kept free of
    // steering bars.
    const QPointF marker[] = {{width - 1, playheadY}, {width - 9, playheadY - 5}, {width - 9, playheadY + 5}};
    painter->drawPolygon(marker, 3, Qt::OddEvenFill);
}

void RaceTimelineItem::paintRuler(QPainter* painter, double playheadY, double tickAtPlayhead, std::int64_t firstTick,
                                  std::int64_t lastTick, qlonglong tickCount) const
{
    using namespace race_timeline_item_detail;
    const Palette& palette = PaletteFor(darkMode_);
    const double scale = pixelsPerTick_;
    const double height = boundingRect().height();

    // Picks the smallest step that puts labels at least 120 pixels apart, with 100 as the
    // fallback. At 4 pixels per tick a step of 20 gives only 80, so 50 is taken; at 12 a step of
    // 10 gives exactly 120.
    std::int64_t labelStep = 100;
    for (const std::int64_t candidate : {1, 2, 5, 10, 20, 50}) {
        if (static_cast<double>(candidate) * scale >= 120.0) {
            labelStep = candidate;
            break;
        }
    }
    const std::int64_t minorStep = labelStep <= 10 ? 1 : 10;
    // The length grows over the same zoom ranges as the fading in MinorColor: 0 up to 5 pixels per
    // tick, 1.5 at 6, 3 at 7 and 7 at 12.
    const double minorLength = scale <= 7.0 ? 3.0 * Clamp01((scale - 5.0) / 2.0)
                                            : 3.0 + 4.0 * Clamp01((scale - 7.0) / 5.0);
    // While single-tick marks have no length, the loop can skip them and visit every tenth tick.
    const std::int64_t walkStep = minorLength > 0 ? 1 : minorStep;

    const QPen labelPen = CosmeticPen(palette.labelPen);
    const QPen tenPen = CosmeticPen(palette.tenPen);
    const QPen minorPen = CosmeticPen(MinorColor(palette, scale));

    // Rounds up to a multiple of the step, since the tests below go by divisibility: from tick 49
    // with step 10 the first mark is 50. The first tick must not be negative for this to round up.
    const std::int64_t firstMark = (firstTick + walkStep - 1) / walkStep * walkStep;
    // Marks sit on tick edges, so one more than the last tick is needed to close it, up to the end
    // of the run.
    const std::int64_t lastMark = std::min<std::int64_t>(lastTick + 1, tickCount);
    for (std::int64_t tick = firstMark; tick <= lastMark; tick += walkStep) {
        // The half pixel puts a one-pixel line in the middle of a pixel row, so it doesn't fall
        // between two rows.
        const double y = std::floor((static_cast<double>(tick) - tickAtPlayhead) * scale + playheadY) + 0.5;
        if (y < 0 || y >= height) {
            continue;
        }
        // Labels are tested first, because a labelled tick such as 50 is also a multiple of ten
        // and would otherwise get the shorter mark.
        if (tick % labelStep == 0) {
            painter->setPen(labelPen);
            painter->drawLine(QPointF(38, y), QPointF(50, y));
            painter->setPen(palette.labelText);
            // Labels count 10 ms per tick, the duration CanonicalOptions sets: tick 150 stands for
            // 1500 ms.
            const double milliseconds = static_cast<double>(std::max<std::int64_t>(tick, 0)) * 10.0;
            // The full hours:minutes:seconds form is wider than the column.
            painter->drawText(QRectF(2, y - 8, 34, 16), Qt::AlignRight | Qt::AlignVCenter,
                              QString::fromStdString(FormatCompactDurationMs(milliseconds)));
        } else if (tick % 10 == 0) {
            painter->setPen(tenPen);
            painter->drawLine(QPointF(43, y), QPointF(50, y));
        } else {
            painter->setPen(minorPen);
            painter->drawLine(QPointF(50 - minorLength, y), QPointF(50, y));
        }
    }
}

// Presses and wheel turns need at least one run, and both handlers ignore the event otherwise,
// leaving it to items below.
bool RaceTimelineItem::acceptsInput() const
{
    return viewer_ && viewer_->loaded() && viewer_->runCount() > 0;
}

void RaceTimelineItem::flushPendingSeek()
{
    if (!pendingSeek_) {
        return;
    }
    // The flag is cleared before the viewer is called, so a flush triggered from inside that call
    // finds nothing to do.
    pendingSeek_ = false;
    if (viewer_) {
        viewer_->setTimeMs(pendingSeekMs_);
    }
    // The interval starts after the seek has finished, so a slow seek still leaves a pause before
    // the next.
    seekClock_.restart();
}

void RaceTimelineItem::requestSeek(std::int64_t timeMs)
{
    using namespace race_timeline_item_detail;
    const std::int64_t limit = viewer_ ? viewer_->seekLimitMs() : 0;
    // The limit is raised to at least 0 because std::clamp needs its lower bound not to exceed the
    // upper one.
    pendingSeekMs_ = std::clamp<std::int64_t>(timeMs, 0, std::max<std::int64_t>(limit, 0));
    pendingSeek_ = true;
    // Within the interval only the target is replaced, and one timer serves all the waiting
    // requests. After a seek at 0 ms, moves at 5 and 12 ms lead to a single seek at about 16 ms,
    // to the target of the later move.
    if (seekClock_.isValid() && seekClock_.elapsed() < SeekIntervalMs) {
        if (!seekTimer_.isActive()) {
            // The clock is read a second time here and may have passed the interval by now, so the
            // delay is held at 1 ms or more.
            seekTimer_.start(static_cast<int>(std::max<qint64>(1, SeekIntervalMs - seekClock_.elapsed())));
        }
        return;
    }
    flushPendingSeek();
}

// Ends a drag on release or on loss of the grab. A second call for the same drag does no harm: the
// mode is None by then and nothing is pending.
void RaceTimelineItem::finishDrag()
{
    seekTimer_.stop();
    if (dragMode_ == DragMode::Seek) {
        // The last target may still be waiting for the timer; flushing it makes the time end where
        // the pointer did.
        flushPendingSeek();
    } else {
        pendingSeek_ = false;
    }
    dragMode_ = DragMode::None;
    // With an invalid clock, the first seek of the next drag runs at once.
    seekClock_.invalidate();
}

void RaceTimelineItem::mousePressEvent(QMouseEvent* event)
{
    if (!acceptsInput()) {
        event->ignore();
        return;
    }
    // Playback is paused so that it doesn't move the time while the drag sets it.
    viewer_->pause();
    // Moves are measured from the values saved at the press and not from the previous move, so
    // rounding can't add up over a drag.
    pressY_ = event->position().y();
    if (event->button() == Qt::RightButton) {
        pressPixelsPerTick_ = pixelsPerTick_;
        dragMode_ = DragMode::Zoom;
    } else {
        dragStartTimeMs_ = viewer_->timeMs();
        dragMode_ = DragMode::Seek;
    }
    event->accept();
}

void RaceTimelineItem::mouseMoveEvent(QMouseEvent* event)
{
    using namespace race_timeline_item_detail;
    // The viewer can disappear in the middle of a drag, so it is tested again here.
    if (dragMode_ == DragMode::None || !viewer_) {
        event->ignore();
        return;
    }
    const double dy = event->position().y() - pressY_;
    if (dragMode_ == DragMode::Zoom) {
        // The exponential makes equal distances change the zoom by equal factors: 120 pixels up
        // multiply it by about 2.72, and the way back restores it, unless a limit was hit.
        setPixelsPerTick(std::clamp(pressPixelsPerTick_ * std::exp(-dy / 120.0), MinPixelsPerTick, MaxPixelsPerTick));
    } else {
        // The content follows the pointer: dragging down goes back in time.
        requestSeek(std::llround(static_cast<double>(dragStartTimeMs_)
                                 - static_cast<double>(viewer_->tickDurationMs()) * dy / pixelsPerTick_));
    }
    event->accept();
}

void RaceTimelineItem::mouseReleaseEvent(QMouseEvent* event)
{
    finishDrag();
    event->accept();
}

void RaceTimelineItem::mouseUngrabEvent()
{
    // When the grab is lost no release need follow, so the drag has to end here, including its
    // last seek.
    finishDrag();
}

void RaceTimelineItem::wheelEvent(QWheelEvent* event)
{
    using namespace race_timeline_item_detail;
    if (!acceptsInput()) {
        event->ignore();
        return;
    }
    // A standard wheel step reports 120, so finer devices give fractions of a notch.
    const double notches = static_cast<double>(event->angleDelta().y()) / 120.0;
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch scales by 1.15, so 4 becomes 4.6, and one notch back returns to 4.
        setPixelsPerTick(std::clamp(pixelsPerTick_ * std::pow(1.15, notches), MinPixelsPerTick, MaxPixelsPerTick));
    } else {
        viewer_->pause();
        // One notch up goes ten ticks back and half a notch five; a turn of less than a twentieth
        // of a notch rounds to no movement.
        viewer_->setCurrentTick(viewer_->currentTick() - std::llround(10.0 * notches));
    }
    event->accept();
}

}  // namespace quenwick::viewer
