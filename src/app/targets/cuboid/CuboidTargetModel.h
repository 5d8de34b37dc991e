#pragma once

#include "app/targets/TargetList.h"
#include "app/targets/TargetNumbers.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace quenwick::app {

// An axis-aligned box: it spans center - size / 2 to center + size / 2.
struct CuboidTarget {
    QString id;
    QString name;
    Vector3f center{};
    // Each at least the single-precision 0.001.
    Vector3f size{};
};

// The boxes the "volume-entry-time" target aims at. The 3D view makes one
// box per row from the roles; the settings panel reads `targets` and
// `selectedTarget`. Geometry edits arrive once per mouse move during a drag,
// so they are saved once the drag pauses; every other change is saved at
// once.
class CuboidTargetModel final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QVariantList targets READ targets NOTIFY targetsChanged)
    Q_PROPERTY(int count READ count NOTIFY targetsChanged)
    Q_PROPERTY(int maximumCount READ maximumCount CONSTANT)
    Q_PROPERTY(bool editingEnabled READ editingEnabled NOTIFY editingEnabledChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedTargetChanged)
    Q_PROPERTY(QVariantMap selectedTarget READ selectedTarget NOTIFY selectedTargetChanged)

public:
    enum Role {
        TargetIdRole = Qt::UserRole + 1,
        TargetNameRole,
        TargetCenterRole,
        TargetSizeRole,
        TargetCenterXRole,
        TargetCenterYRole,
        TargetCenterZRole,
        TargetSizeXRole,
        TargetSizeYRole,
        TargetSizeZRole,
        TargetSelectedRole,
    };

    static constexpr int kMaximumCount = 512;

    // The seed is the stored settings of "volume-entry-time"; it shapes the
    // default cuboid only.
    explicit CuboidTargetModel(const QVariantMap& seedSettings, QObject* parent = nullptr);
    ~CuboidTargetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList targets() const;
    int count() const { return list_.count(); }
    int maximumCount() const { return kMaximumCount; }
    // What the load at construction left out of the stored list.
    const TargetLoadReport& loadReport() const { return loadReport_; }
    bool editingEnabled() const { return list_.editingEnabled; }
    int selectedIndex() const { return list_.selectedIndex; }
    QVariantMap selectedTarget() const;

    // A search switches editing off; every invokable then refuses.
    void setEditingEnabled(bool enabled);

    Q_INVOKABLE int addTarget(double centerX, double centerY, double centerZ);
    Q_INVOKABLE int duplicateSelected();
    Q_INVOKABLE bool removeTarget(int index);
    Q_INVOKABLE bool selectTarget(int index);
    Q_INVOKABLE bool setName(int index, const QString& name);
    // Axis names "x", "y", "z" in either case.
    Q_INVOKABLE bool setCenterComponent(int index, const QString& axis, const QString& value);
    Q_INVOKABLE bool setSizeComponent(int index, const QString& axis, const QString& value);
    Q_INVOKABLE bool translateSelected(double x, double y, double z);
    Q_INVOKABLE bool moveSelectedTo(double x, double y, double z);
    Q_INVOKABLE bool resizeSelected(const QString& axis, double delta);

signals:
    void targetsChanged();
    void selectedTargetChanged();
    void editingEnabledChanged();

private:
    void loadTargets(const QVariantMap& seedSettings);
    void saveTargets();
    int appendSelected(CuboidTarget target);
    void notifySelectionRole(int row);
    void notifyGeometryChanged(int row);
    QVariantMap targetMap(const CuboidTarget& target, bool selected) const;

    TargetList<CuboidTarget> list_;
    TargetLoadReport loadReport_;
    QTimer saveTimer_;
};

}  // namespace quenwick::app
