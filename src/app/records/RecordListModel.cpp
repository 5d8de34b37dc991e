#include "app/records/RecordListModel.h"

namespace quenwick::app {

namespace record_list_model_detail {
// Below Qt's own roles.
constexpr int kFirstRole = Qt::UserRole + 1;
}  // namespace record_list_model_detail

RecordListModel::RecordListModel(QObject* parent) : QAbstractListModel(parent) {}

void RecordListModel::setRoles(const QVariantMap& roles)
{
    if (roles == roles_) {
        return;
    }
    const int before = count();
    beginResetModel();
    roles_ = roles;
    roleDefaults_.clear();
    for (auto role = roles_.cbegin(); role != roles_.cend(); ++role) {
        roleDefaults_.emplace_back(role.key(), role.value());
    }
    endResetModel();
    emit rolesChanged();
    if (count() != before) {
        emit countChanged();
    }
}

void RecordListModel::setRecords(const QVariantList& records)
{
    // The same records again keep their delegates, as an unchanged list
    // property would.
    if (records == records_) {
        return;
    }
    records_ = records;
    replaceRows();
    emit recordsChanged();
}

void RecordListModel::replaceRows()
{
    // Removed and inserted rather than reset: a view that is still creating
    // a delegate of the old rows cancels it cleanly.
    const int before = count();
    if (before > 0) {
        beginRemoveRows(QModelIndex(), 0, before - 1);
        rows_.clear();
        endRemoveRows();
    }
    if (!records_.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, static_cast<int>(records_.size()) - 1);
        rows_.reserve(static_cast<std::size_t>(records_.size()));
        for (const QVariant& record : records_) {
            // A record that is not a map shows every role's default.
            rows_.push_back(record.toMap());
        }
        endInsertRows();
    }
    if (count() != before) {
        emit countChanged();
    }
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    const int column = role - record_list_model_detail::kFirstRole;
    if (!index.isValid() || index.row() >= count() || column < 0 ||
        column >= static_cast<int>(roleDefaults_.size())) {
        return {};
    }
    const auto& [name, fallback] = roleDefaults_[static_cast<std::size_t>(column)];
    const QVariantMap& row = rows_[static_cast<std::size_t>(index.row())];
    const auto found = row.constFind(name);
    // An undefined value counts as missing.
    return found == row.cend() || !found.value().isValid() ? fallback : found.value();
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (std::size_t column = 0; column < roleDefaults_.size(); ++column) {
        names.insert(record_list_model_detail::kFirstRole + static_cast<int>(column),
                     roleDefaults_[column].first.toUtf8());
    }
    return names;
}

}  // namespace quenwick::app
