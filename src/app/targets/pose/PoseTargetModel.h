#pragma once

#include "app/targets/TargetList.h"
#include "app/targets/TargetNumbers.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QQuaternion>

namespace quenwick::app {

struct PoseTarget {
    QString id;
    QString name;
    // Each finite and within 1e7.
    Vector3f position{};
    // Yaw, pitch and roll in degrees, each in [-180, 180).
    Vector3f angles{};
};

// The car poses the "pose-target" evaluation target aims at. Positions are
// bounded and refused beyond the bound; angles wrap instead. Drags in the 3D
// view (moving or turning the pose) are saved once the drag pauses; every
// other change is saved at once.
class PoseTargetModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList targets READ targets NOTIFY targetsChanged)
    Q_PROPERTY(int count READ count NOTIFY targetsChanged)
    Q_PROPERTY(int maximumCount READ maximumCount CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedTargetChanged)
    Q_PROPERTY(QVariantMap selectedTarget READ selectedTarget NOTIFY selectedTargetChanged)
    Q_PROPERTY(bool editingEnabled READ editingEnabled NOTIFY editingEnabledChanged)

public:
    static constexpr int kMaximumCount = 256;

    // The seed is the stored settings of "pose-target"; it shapes the
    // default pose only.
    explicit PoseTargetModel(const QVariantMap& seedSettings, QObject* parent = nullptr);
    ~PoseTargetModel() override;

    QVariantList targets() const;
    int count() const { return list_.count(); }
    int maximumCount() const { return kMaximumCount; }
    // What the load at construction left out of the stored list.
    const TargetLoadReport& loadReport() const { return loadReport_; }
    int selectedIndex() const { return list_.selectedIndex; }
    QVariantMap selectedTarget() const;
    bool editingEnabled() const { return list_.editingEnabled; }

    void setEditingEnabled(bool enabled);

    Q_INVOKABLE int addTarget(double x, double y, double z, const QQuaternion& rotation);
    Q_INVOKABLE int duplicateSelected();
    Q_INVOKABLE bool removeTarget(int index);
    Q_INVOKABLE bool selectTarget(int index);
    Q_INVOKABLE bool setName(int index, const QString& name);
    // Axis "x", "y" or "z", exactly.
    Q_INVOKABLE bool setPositionComponent(int index, const QString& axis, const QString& value);
    // Axis "yaw", "pitch" or "roll", exactly.
    Q_INVOKABLE bool setRotationComponent(int index, const QString& axis, const QString& value);
    Q_INVOKABLE bool translateSelected(double x, double y, double z);
    Q_INVOKABLE bool moveSelectedTo(double x, double y, double z, const QQuaternion& rotation);
    Q_INVOKABLE bool rotateSelected(const QString& axis, double degrees);

signals:
    void targetsChanged();
    void selectedTargetChanged();
    void editingEnabledChanged();

private:
    void loadTargets(const QVariantMap& seedSettings);
    void saveTargets();
    int appendSelected(PoseTarget target);
    // Saves (at once, or once a drag pauses) and notifies.
    void commit(int index, bool saveAtOnce);
    QVariantMap targetMap(const PoseTarget& target, bool selected) const;

    TargetList<PoseTarget> list_;
    TargetLoadReport loadReport_;
    QTimer saveTimer_;
};

}  // namespace quenwick::app
