/*
 * Feeds the scene graph node that draws the ray traced picture over a flat background. The
 * property setters store a value, emit their signal and ask for a repaint; nothing reaches the
 * tracer from them directly. The scene graph then calls updatePaintNode() while the GUI thread is
 * blocked, and that gathers the controller's scene, the car, the camera and the size into one
 * frame for the renderer. In the other direction the shared atomic flag reports missing compute
 * support, which frameRendered() turns into status text. The same slot requests the next frame, so
 * it also keeps the animation running.
 */
#include "viewer/raytracing/GpuRayTracingView.h"

#include "viewer/controller/RaceViewerController.h"
#include "viewer/raytracing/GpuRayTracingRenderer.h"

#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRectangleNode>

namespace quenwick::viewer {

namespace gpu_ray_tracing_view_detail {

// The sky colour the view shows whenever it traces nothing.
const QColor kInactiveColor = QColor::fromRgbF(0.35f, 0.62f, 0.82f, 1.0f);

// The background under the traced image, and the tracer.
class RootNode final : public QSGNode {
public:
    // Both nodes are also children of this one, which owns them; these typed pointers spare a
    // search through the child list.
    QSGRectangleNode* background = nullptr;
    GpuRayTracingRenderer* renderer = nullptr;
};

}  // namespace gpu_ray_tracing_view_detail

using namespace gpu_ray_tracing_view_detail;

GpuRayTracingView::GpuRayTracingView(QQuickItem* parent) : QQuickItem(parent), status_(tracingStatus())
{
    // Without this flag the scene graph never calls updatePaintNode().
    setFlag(ItemHasContents, true);
}

QString GpuRayTracingView::tracingStatus()
{
    return tr("Real-time GPU ray tracing: BVH ray traversal, ray-traced reflections and hard shadows.");
}

QString GpuRayTracingView::unavailableStatus()
{
    return tr("GPU ray tracing is unavailable: the graphics device offers no compute shaders, texture arrays or "
              "32-bit float textures.");
}

QObject* GpuRayTracingView::viewer() const
{
    return viewer_.data();
}

void GpuRayTracingView::setViewer(QObject* value)
{
    // The meta-object must be exactly the controller's own, so null, another type and even a
    // subclass all count as no controller and clear the current one.
    auto* controller = value != nullptr && value->metaObject() == &RaceViewerController::staticMetaObject
                           ? static_cast<RaceViewerController*>(value)
                           : nullptr;
    if (controller == viewer_.data()) {
        return;
    }
    viewer_ = controller;
    emit viewerChanged();
    update();
}

void GpuRayTracingView::setActive(bool value)
{
    if (value == active_) {
        return;
    }
    active_ = value;
    emit activeChanged();
    update();
}

bool GpuRayTracingView::setCameraVector(QVector3D& member, const QVector3D& value)
{
    // The limit is on the squared length, so moves shorter than 1e-4 are dropped. The member keeps
    // its old value then, so small steps add up: two steps of 0.00006 along one axis give 0.00012,
    // and the second is taken.
    if ((value - member).lengthSquared() < 1e-8f) {
        return false;
    }
    member = value;
    emit cameraChanged();
    update();
    return true;
}

void GpuRayTracingView::setCameraPosition(const QVector3D& value)
{
    setCameraVector(cameraPosition_, value);
}

void GpuRayTracingView::setCameraTarget(const QVector3D& value)
{
    setCameraVector(cameraTarget_, value);
}

void GpuRayTracingView::setCameraUp(const QVector3D& value)
{
    setCameraVector(cameraUp_, value);
}

void GpuRayTracingView::setFieldOfView(float value)
{
    // The comparison is relative: near 55 degrees, changes of up to about 0.00055 are ignored.
    if (qFuzzyCompare(value, fieldOfView_)) {
        return;
    }
    fieldOfView_ = value;
    emit cameraChanged();
    update();
}

void GpuRayTracingView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

void GpuRayTracingView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange) {
        return;
    }
    // Disconnecting first keeps a former window's frames from driving this item after it has
    // moved; a null window means it has left its scene.
    QObject::disconnect(frameConnection_);
    if (value.window != nullptr) {
        // Queued: the frame may end on the render thread.
        frameConnection_ = connect(value.window, &QQuickWindow::afterRendering, this,
                                   &GpuRayTracingView::frameRendered, Qt::QueuedConnection);
    }
}

void GpuRayTracingView::frameRendered()
{
    const bool computeMissing = computeMissing_->load();
    const QString status = computeMissing ? unavailableStatus() : tracingStatus();
    if (status != status_) {
        status_ = status;
        emit statusChanged();
    }
    // Returning here ends the repaint loop, since tracing cannot start on this device.
    if (computeMissing) {
        return;
    }
    // One primary ray per pixel and frame, nothing accumulates: while active
    // every frame picks up the car and the camera anew.
    if (active_ && isVisible()) {
        // Each update() leads to a frame whose end calls this slot again. Going inactive breaks
        // that chain, and setActive() restarts it with its own update().
        update();
    }
}

QSGNode* GpuRayTracingView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data)
{
    Q_UNUSED(data);
    // Null on the first call or after the scene graph has dropped the node; otherwise it is the
    // root returned last time.
    auto* root = static_cast<RootNode*>(oldNode);
    if (root == nullptr) {
        root = new RootNode;
        root->background = window()->createRectangleNode();
        root->background->setColor(kInactiveColor);
        root->renderer = new GpuRayTracingRenderer(window(), computeMissing_);
        // Siblings paint in the order they are appended, so the background must come first to lie
        // under the traced image.
        root->appendChildNode(root->background);
        root->appendChildNode(root->renderer);
    }
    root->background->setRect(boundingRect());

    GpuRayTracingFrame frame;
    // The QPointer turns null when the controller is destroyed; the frame then carries no scene
    // and no ellipsoids.
    if (RaceViewerController* controller = viewer_.data()) {
        frame.scene = controller->rayTracingScene();
        frame.ellipsoids =
            WorldEllipsoids(controller->carPosition(), controller->carRotation(), controller->carEllipsoids());
    }
    frame.camera.position = cameraPosition_;
    frame.camera.target = cameraTarget_;
    frame.camera.up = cameraUp_;
    frame.camera.fieldOfView = fieldOfView_;
    // An item without height gets a neutral aspect instead of a division by zero.
    frame.camera.aspect = height() > 0.0 ? static_cast<float>(width() / height()) : 1.0f;
    frame.active = active_;
    frame.itemSize = size();
    frame.devicePixelRatio = window()->effectiveDevicePixelRatio();
    root->renderer->synchronize(std::move(frame));
    return root;
}

}  // namespace quenwick::viewer
