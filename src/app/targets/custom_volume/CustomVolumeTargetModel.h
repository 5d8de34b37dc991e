#pragma once

#include "app/targets/TargetList.h"
#include "app/targets/TargetNumbers.h"
#include "search/targets/CustomVolume.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <vector>

namespace quenwick::viewer {
class CustomVolumeGeometry;
}

namespace quenwick::app {

// A closed polygon in an axis plane ("xy", "xz" or "yz") at an origin,
// extruded along the plane's normal by its depth.
struct CustomVolumeTarget {
    CustomVolumeTarget();
    CustomVolumeTarget(CustomVolumeTarget&&) noexcept;
    CustomVolumeTarget& operator=(CustomVolumeTarget&&) noexcept;
    ~CustomVolumeTarget();

    QString id;
    QString name;
    QString plane;
    Vector3f origin{};
    float depth = 0.0f;
    std::vector<PlanePoint> vertices;
    // The mesh QML shows, and the one the next rebuild writes.
    std::unique_ptr<viewer::CustomVolumeGeometry> geometry;
    std::unique_ptr<viewer::CustomVolumeGeometry> idleGeometry;
};

// The volumes the "custom-volume-entry-time" target aims at. Outside the
// drawing mode every polygon is valid; while drawing, the selected target
// holds the points placed so far and every other edit is refused. Drag edits
// (moving the volume, a vertex or the depth handle) are saved once the drag
// pauses; every other change is saved at once.
class CustomVolumeTargetModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList targets READ targets NOTIFY targetsChanged)
    Q_PROPERTY(int count READ count NOTIFY targetsChanged)
    Q_PROPERTY(int maximumCount READ maximumCount CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedTargetChanged)
    Q_PROPERTY(QVariantMap selectedTarget READ selectedTarget NOTIFY selectedTargetChanged)
    Q_PROPERTY(bool editingEnabled READ editingEnabled NOTIFY editingEnabledChanged)
    Q_PROPERTY(bool drawing READ drawing NOTIFY drawingChanged)

public:
    static constexpr int kMaximumCount = 256;

    // The seed is the stored settings of "custom-volume-entry-time"; it
    // shapes the default volume only.
    explicit CustomVolumeTargetModel(const QVariantMap& seedSettings, QObject* parent = nullptr);
    ~CustomVolumeTargetModel() override;

    QVariantList targets() const;
    int count() const { return list_.count(); }
    int maximumCount() const { return kMaximumCount; }
    // What the load at construction left out of the stored list.
    const TargetLoadReport& loadReport() const { return loadReport_; }
    int selectedIndex() const { return list_.selectedIndex; }
    QVariantMap selectedTarget() const;
    bool editingEnabled() const { return list_.editingEnabled; }
    bool drawing() const { return drawing_; }

    Q_INVOKABLE int addTarget(const QString& plane, double originX, double originY, double originZ);
    Q_INVOKABLE int duplicateSelected();
    Q_INVOKABLE bool removeTarget(int index);
    Q_INVOKABLE bool selectTarget(int index);
    Q_INVOKABLE bool setName(int index, const QString& name);
    // The vertices keep their plane coordinates.
    Q_INVOKABLE bool setPlane(int index, const QString& plane);
    Q_INVOKABLE bool setOriginComponent(int index, const QString& axis, const QString& value);
    Q_INVOKABLE bool setDepth(int index, const QString& value);
    // Axis "u" or "v".
    Q_INVOKABLE bool setVertex(int index, int vertexIndex, const QString& axis, const QString& value);
    Q_INVOKABLE bool setVertexWorld(int vertexIndex, double x, double y, double z);
    // Drawing mode only: the point projected onto the selected target's plane.
    Q_INVOKABLE bool addVertexWorld(double x, double y, double z);
    Q_INVOKABLE bool removeVertex(int index, int vertexIndex);
    Q_INVOKABLE bool translateSelected(double x, double y, double z);
    Q_INVOKABLE bool moveSelectedTo(double x, double y, double z);
    Q_INVOKABLE bool resizeDepthSelected(double delta);

    // Switching editing off cancels a drawing first.
    void setEditingEnabled(bool enabled);
    // The polygon text "u,v;u,v;..."; refused when it describes the polygon
    // the target already has.
    bool setVerticesText(int index, const QString& text);
    // Drawing replaces the selected target's polygon point by point; a
    // cancel puts the old polygon back. Nothing is saved until the finish.
    bool beginDrawing();
    bool finishDrawing();
    void cancelDrawing();

signals:
    void targetsChanged();
    void selectedTargetChanged();
    void editingEnabledChanged();
    void drawingChanged();

private:
    bool editable() const;
    bool editable(int index) const;
    void loadTargets(const QVariantMap& seedSettings);
    void saveTargets();
    int appendSelected(CustomVolumeTarget target);
    void rebuildGeometry(CustomVolumeTarget& target);
    // Rebuilds the mesh, saves (at once, or once a drag pauses) and notifies.
    void commit(int index, bool saveAtOnce);
    void notifyTargetChanged(int index);
    void notifyDrawingChanged();
    QVariantMap targetMap(const CustomVolumeTarget& target, bool selected) const;

    TargetList<CustomVolumeTarget> list_;
    TargetLoadReport loadReport_;
    bool drawing_ = false;
    std::vector<PlanePoint> drawingBackup_;
    QTimer saveTimer_;
};

}  // namespace quenwick::app
