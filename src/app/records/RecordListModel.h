#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <utility>
#include <vector>

namespace quenwick::app {

// A list model over plain records (QML objects or C++ maps), so a delegate
// declares typed required properties instead of reading an untyped
// `modelData`. `roles` names each role with the value a record that lacks
// the key gives; a key outside `roles` is not shown. Changing either
// property recreates the delegates, as a new array would; records equal to
// the current ones change nothing.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QVariantMap roles READ roles WRITE setRoles NOTIFY rolesChanged)
    Q_PROPERTY(QVariantList records READ records WRITE setRecords NOTIFY recordsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit RecordListModel(QObject* parent = nullptr);

    QVariantMap roles() const { return roles_; }
    void setRoles(const QVariantMap& roles);
    QVariantList records() const { return records_; }
    void setRecords(const QVariantList& records);
    int count() const { return static_cast<int>(rows_.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void rolesChanged();
    void recordsChanged();
    void countChanged();

private:
    void replaceRows();

    QVariantMap roles_;
    QVariantList records_;
    // In role order: the role's name and the value of a record without it.
    std::vector<std::pair<QString, QVariant>> roleDefaults_;
    std::vector<QVariantMap> rows_;
};

}  // namespace quenwick::app
