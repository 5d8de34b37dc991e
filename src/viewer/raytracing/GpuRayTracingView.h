#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QVector3D>
#include <QtQuick/QQuickItem>

#include <atomic>
#include <memory>

namespace quenwick::viewer {

class RaceViewerController;

// The loaded map and the shown car, ray traced on the GPU by a compute
// shader from the raster camera's viewpoint. While inactive, before a map,
// or on a device without compute shaders it shows its flat sky colour, and
// on such a device its status says why.
class GpuRayTracingView : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QObject* viewer READ viewer WRITE setViewer NOTIFY viewerChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool supported READ supported CONSTANT)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QVector3D cameraPosition READ cameraPosition WRITE setCameraPosition NOTIFY cameraChanged)
    Q_PROPERTY(QVector3D cameraTarget READ cameraTarget WRITE setCameraTarget NOTIFY cameraChanged)
    Q_PROPERTY(QVector3D cameraUp READ cameraUp WRITE setCameraUp NOTIFY cameraChanged)
    Q_PROPERTY(float fieldOfView READ fieldOfView WRITE setFieldOfView NOTIFY cameraChanged)

public:
    explicit GpuRayTracingView(QQuickItem* parent = nullptr);

    QObject* viewer() const;
    void setViewer(QObject* value);
    bool active() const { return active_; }
    void setActive(bool value);
    bool supported() const { return true; }
    QString status() const { return status_; }
    QVector3D cameraPosition() const { return cameraPosition_; }
    void setCameraPosition(const QVector3D& value);
    QVector3D cameraTarget() const { return cameraTarget_; }
    void setCameraTarget(const QVector3D& value);
    QVector3D cameraUp() const { return cameraUp_; }
    void setCameraUp(const QVector3D& value);
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float value);

    static QString tracingStatus();
    static QString unavailableStatus();

signals:
    void viewerChanged();
    void activeChanged();
    void statusChanged();
    void cameraChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void frameRendered();
    bool setCameraVector(QVector3D& member, const QVector3D& value);

    QPointer<RaceViewerController> viewer_;
    QVector3D cameraPosition_;
    QVector3D cameraTarget_;
    QVector3D cameraUp_{0.0f, 1.0f, 0.0f};
    float fieldOfView_ = 55.0f;
    bool active_ = false;
    QString status_;
    // Set by the renderer on the render thread, read here after each frame.
    std::shared_ptr<std::atomic<bool>> computeMissing_ = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::Connection frameConnection_;
};

}  // namespace quenwick::viewer
