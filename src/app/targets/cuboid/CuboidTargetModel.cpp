/*
 * Keeps an editable list of boxes with one selected row and shows it to QML both as list roles and
 * as property maps. An edit first checks the editing switch, the row and the value, then changes
 * list_, and then tells the views; a refused edit returns false or -1 and leaves the list as it
 * was. Changes to rows, names and the selection are saved at once, while geometry edits go through
 * notifyGeometryChanged, which starts saveTimer_ and leaves the writing to its timeout. Both paths
 * end in saveTargets.
 */
#include "app/targets/cuboid/CuboidTargetModel.h"

#include "app/targets/TargetSaveTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenwick::app {

namespace cuboid_target_model_detail {

constexpr auto kSettingsKey = "targets/cuboids";
// Typed numbers are held to the float range while still doubles, so the later narrowing cannot
// overflow.
constexpr double kLargestValue = static_cast<double>(std::numeric_limits<float>::max());
// The single-precision 0.001 widened: typed sizes are compared as doubles,
// so the text "0.001" itself lies below it.
constexpr double kSmallestSize = static_cast<double>(0.001f);
constexpr float kDefaultSize = 10.0f;

const QString kNamePattern = QStringLiteral("Cuboid %1");

// Axis names in either case.
int cuboidAxis(const QString& axis)
{
    for (int index = 0; index < 3; ++index) {
        // The letters are consecutive code points, so index 1 gives 'y' and matches "y" or "Y".
        if (axis.compare(QString(QChar(u'x' + index)), Qt::CaseInsensitive) == 0) {
            return index;
        }
    }
    return -1;
}

bool isCenterValue(double value)
{
    // A NaN fails this comparison and infinity exceeds the limit, so no separate finiteness check
    // is needed.
    return std::fabs(value) <= kLargestValue;
}

bool isSizeValue(double value)
{
    return isCenterValue(value) && value >= kSmallestSize;
}

// A setting of the seed when its text is a number the condition accepts.
template <class Accept>
float seedValue(const QVariantMap& seed, const QString& key, float fallback, Accept accept)
{
    // A missing key gives an invalid QVariant, whose text is not a number, so it ends in the
    // fallback as well.
    const auto value = readNumber(seed.value(key).toString());
    // The range check comes before the condition, so `accept` sees finite numbers only and the
    // cast stays in range.
    return value && std::fabs(*value) <= kLargestValue && accept(*value) ? static_cast<float>(*value) : fallback;
}

// Both vectors are checked before either is written, so a false return leaves the target
// untouched.
bool readGeometry(const QJsonObject& object, CuboidTarget& target)
{
    const auto center = readJsonVector(object.value(QStringLiteral("center")));
    const auto size = readJsonVector(object.value(QStringLiteral("size")));
    if (!center || !size) {
        return false;
    }
    // The edges are already floats here, so a stored 0.001 has become 0.001f and passes, unlike
    // the typed text "0.001", which is compared as a double.
    const bool sizeAboveSmallest = std::all_of(size->begin(), size->end(), [](float edge) { return edge >= 0.001f; });
    if (!isWithin(*center, kUnbounded) || !isWithin(*size, kUnbounded) || !sizeAboveSmallest) {
        return false;
    }
    target.center = *center;
    target.size = *size;
    return true;
}

}  // namespace cuboid_target_model_detail

CuboidTargetModel::CuboidTargetModel(const QVariantMap& seedSettings, QObject* parent) : QAbstractListModel(parent)
{
    connectSaveTimer(saveTimer_, this, &CuboidTargetModel::saveTargets);
    loadTargets(seedSettings);
}

CuboidTargetModel::~CuboidTargetModel()
{
    // An active timer means a geometry edit is not yet written. Without this save, a drag that
    // ended less than 150 ms before destruction would be lost.
    if (saveTimer_.isActive()) {
        saveTargets();
    }
}

int CuboidTargetModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: rows exist under the invalid root index only, and a row has no children.
    return parent.isValid() ? 0 : count();
}

QVariant CuboidTargetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !list_.contains(index.row())) {
        return {};
    }
    const CuboidTarget& target = list_.at(index.row());
    switch (role) {
    case TargetIdRole:
        return target.id;
    case TargetNameRole:
        return target.name;
    case TargetCenterRole:
        return toVector3D(target.center);
    case TargetSizeRole:
        return toVector3D(target.size);
    case TargetCenterXRole:
    case TargetCenterYRole:
    case TargetCenterZRole:
        // The role's distance from the X role is the array index: TargetCenterYRole -
        // TargetCenterXRole is 1, the y component. The X, Y and Z roles must therefore stay
        // consecutive in the enum, here and for the sizes below.
        return settingText(target.center[static_cast<std::size_t>(role - TargetCenterXRole)]);
    case TargetSizeXRole:
    case TargetSizeYRole:
    case TargetSizeZRole:
        return settingText(target.size[static_cast<std::size_t>(role - TargetSizeXRole)]);
    case TargetSelectedRole:
        return index.row() == list_.selectedIndex;
    default:
        return {};
    }
}

QHash<int, QByteArray> CuboidTargetModel::roleNames() const
{
    return {{TargetIdRole, "targetId"},           {TargetNameRole, "targetName"},
            {TargetCenterRole, "targetCenter"},   {TargetSizeRole, "targetSize"},
            {TargetCenterXRole, "targetCenterX"}, {TargetCenterYRole, "targetCenterY"},
            {TargetCenterZRole, "targetCenterZ"}, {TargetSizeXRole, "targetSizeX"},
            {TargetSizeYRole, "targetSizeY"},     {TargetSizeZRole, "targetSizeZ"},
            {TargetSelectedRole, "targetSelected"}};
}

QVariantList CuboidTargetModel::targets() const
{
    return list_.maps([this](const CuboidTarget& target, bool selected) { return targetMap(target, selected); });
}

QVariantMap CuboidTargetModel::selectedTarget() const
{
    return list_.selectedMap([this](const CuboidTarget& target, bool selected) { return targetMap(target, selected); });
}

void CuboidTargetModel::setEditingEnabled(bool enabled)
{
    if (enabled == list_.editingEnabled) {
        return;
    }
    list_.editingEnabled = enabled;
    emit editingEnabledChanged();
}

int CuboidTargetModel::addTarget(double centerX, double centerY, double centerZ)
{
    const auto center = singlePrecisionPoint(centerX, centerY, centerZ, kUnbounded);
    if (!center || !list_.editingEnabled || count() >= kMaximumCount) {
        return -1;
    }
    return appendSelected({newTargetId(),
                           list_.nextFreeName(cuboid_target_model_detail::kNamePattern),
                           *center,
                           {cuboid_target_model_detail::kDefaultSize, cuboid_target_model_detail::kDefaultSize,
                            cuboid_target_model_detail::kDefaultSize}});
}

int CuboidTargetModel::duplicateSelected()
{
    if (!list_.editingEnabled || !list_.hasSelection() || count() >= kMaximumCount) {
        return -1;
    }
    CuboidTarget copy = list_.selected();
    copy.id = newTargetId();
    copy.name = list_.nextFreeName(cuboid_target_model_detail::kNamePattern);
    // A cuboid at (2, 0, 5) gives a copy at (3, 0, 6) with the same size. No range check is
    // needed, since adding 1 to the largest float rounds back to it.
    copy.center[0] += 1.0f;
    copy.center[2] += 1.0f;
    return appendSelected(std::move(copy));
}

bool CuboidTargetModel::removeTarget(int index)
{
    if (!list_.editingEnabled || !list_.canRemove(index)) {
        return false;
    }
    // Qt requires the begin call before the list changes and the end call after it, so that views
    // can keep their own row numbers in step.
    beginRemoveRows(QModelIndex(), index, index);
    const bool selectionChanged = list_.remove(index);
    endRemoveRows();
    // The selected row is refreshed after endRemoveRows, because the index only fits the shortened
    // list from then on.
    if (list_.hasSelection()) {
        notifySelectionRole(list_.selectedIndex);
    }
    saveTargets();
    emit targetsChanged();
    if (selectionChanged) {
        emit selectedTargetChanged();
    }
    return true;
}

bool CuboidTargetModel::selectTarget(int index)
{
    if (!list_.canSelect(index)) {
        return false;
    }
    const int previous = list_.selectedIndex;
    // data() works out the selected role from this index, so it has to change before the two rows
    // are announced.
    list_.selectedIndex = index;
    notifySelectionRole(previous);
    notifySelectionRole(index);
    saveTargets();
    emit targetsChanged();
    emit selectedTargetChanged();
    return true;
}

bool CuboidTargetModel::setName(int index, const QString& name)
{
    if (!list_.editingEnabled || !list_.rename(index, name)) {
        return false;
    }
    saveTargets();
    // The parameter hides the model's index() method, hence this->. With no roles named, views
    // take every role of the row as changed.
    emit dataChanged(this->index(index), this->index(index));
    if (index == list_.selectedIndex) {
        emit selectedTargetChanged();
    }
    emit targetsChanged();
    return true;
}

bool CuboidTargetModel::setCenterComponent(int index, const QString& axis, const QString& value)
{
    const int component = cuboid_target_model_detail::cuboidAxis(axis);
    const auto number = readNumber(value);
    // The row check must come before list_.at(index) below, which is reached only when all of
    // these conditions hold.
    if (!list_.editingEnabled || !list_.contains(index) || component < 0 || !number ||
        !cuboid_target_model_detail::isCenterValue(*number)) {
        return false;
    }
    float& current = list_.at(index).center[static_cast<std::size_t>(component)];
    // Retyping the value already stored returns false and so causes neither a save nor a signal.
    if (fuzzyEqual(current, *number)) {
        return false;
    }
    current = static_cast<float>(*number);
    notifyGeometryChanged(index);
    return true;
}

bool CuboidTargetModel::setSizeComponent(int index, const QString& axis, const QString& value)
{
    const int component = cuboid_target_model_detail::cuboidAxis(axis);
    const auto number = readNumber(value);
    // The comparison is made on the typed double: "0.0011" is accepted, "0.001" and "0" are
    // refused.
    if (!list_.editingEnabled || !list_.contains(index) || component < 0 || !number ||
        !cuboid_target_model_detail::isSizeValue(*number)) {
        return false;
    }
    float& current = list_.at(index).size[static_cast<std::size_t>(component)];
    if (fuzzyEqual(current, *number)) {
        return false;
    }
    current = static_cast<float>(*number);
    notifyGeometryChanged(index);
    return true;
}

bool CuboidTargetModel::translateSelected(double x, double y, double z)
{
    if (!list_.editingEnabled || !list_.hasSelection()) {
        return false;
    }
    // translatedPoint also refuses a zero move, so a drag step that goes nowhere returns false and
    // does not restart the save timer.
    const auto moved = translatedPoint(list_.selected().center, x, y, z, kUnbounded, kUnbounded);
    if (!moved) {
        return false;
    }
    list_.selected().center = *moved;
    notifyGeometryChanged(list_.selectedIndex);
    return true;
}

bool CuboidTargetModel::moveSelectedTo(double x, double y, double z)
{
    if (!list_.editingEnabled || !list_.hasSelection()) {
        return false;
    }
    const auto center = singlePrecisionPoint(x, y, z, kUnbounded);
    // Both sides are single precision already, so an exact comparison is enough to spot a move to
    // the same place.
    if (!center || *center == list_.selected().center) {
        return false;
    }
    list_.selected().center = *center;
    notifyGeometryChanged(list_.selectedIndex);
    return true;
}

bool CuboidTargetModel::resizeSelected(const QString& axis, double delta)
{
    const int component = cuboid_target_model_detail::cuboidAxis(axis);
    if (!list_.editingEnabled || !list_.hasSelection() || !std::isfinite(delta) || component < 0) {
        return false;
    }
    float& current = list_.selected().size[static_cast<std::size_t>(component)];
    // The sum is formed and checked in double before it is narrowed. From a size of 10, a delta of
    // -9.5 gives 0.5, while -10 gives 0 and is refused rather than clamped. The center stays put,
    // so a delta of 2 moves each of the two faces out by 1.
    const double resized = static_cast<double>(current) + delta;
    // A zero delta is accepted: a drag handle reports every move.
    if (!cuboid_target_model_detail::isSizeValue(resized)) {
        return false;
    }
    current = static_cast<float>(resized);
    notifyGeometryChanged(list_.selectedIndex);
    return true;
}

void CuboidTargetModel::loadTargets(const QVariantMap& seedSettings)
{
    const StoredTargetDocument stored = readTargetDocument(cuboid_target_model_detail::kSettingsKey, kMaximumCount);
    loadReport_ = list_.load(stored, cuboid_target_model_detail::readGeometry, [&] {
        const auto any = [](double) { return true; };
        const auto positive = [](double value) { return value > 0.0; };
        // Each component falls back by itself: a seed with only centerX set to 4 gives the center
        // (4, 0, 0) and, by the same rule below, the size (10, 10, 10).
        const auto center = [&](const char* key) {
            return cuboid_target_model_detail::seedValue(seedSettings, key, 0.0f, any);
        };
        const auto size = [&](const char* key) {
            return cuboid_target_model_detail::seedValue(seedSettings, key, cuboid_target_model_detail::kDefaultSize,
                                                         positive);
        };
        return CuboidTarget{newTargetId(),
                            cuboid_target_model_detail::kNamePattern.arg(1),
                            {center("centerX"), center("centerY"), center("centerZ")},
                            {size("sizeX"), size("sizeY"), size("sizeZ")}};
    });
}

void CuboidTargetModel::saveTargets()
{
    // An immediate save also covers geometry edits that were still waiting, since they are in
    // list_ already. Stopping the timer spares a second write and tells the destructor that
    // nothing is pending.
    saveTimer_.stop();
    list_.save(cuboid_target_model_detail::kSettingsKey, [](const CuboidTarget& target, QJsonObject& object) {
        object.insert(QStringLiteral("center"), toJsonArray(target.center));
        object.insert(QStringLiteral("size"), toJsonArray(target.size));
    });
}

// Adds the target as the last row, selects it and returns its row. Callers check the editing
// switch and the maximum count first; neither is checked here.
int CuboidTargetModel::appendSelected(CuboidTarget target)
{
    const int previous = list_.selectedIndex;
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    list_.targets.push_back(std::move(target));
    endInsertRows();
    // The selection moves only after endInsertRows, when the new row exists for the views as well.
    list_.selectedIndex = row;
    // Without an earlier selection there is no old row to refresh.
    if (list_.contains(previous)) {
        notifySelectionRole(previous);
    }
    notifySelectionRole(row);
    saveTargets();
    emit targetsChanged();
    emit selectedTargetChanged();
    return row;
}

void CuboidTargetModel::notifySelectionRole(int row)
{
    emit dataChanged(index(row), index(row), {TargetSelectedRole});
}

void CuboidTargetModel::notifyGeometryChanged(int row)
{
    // Starting a running timer begins its 150 ms anew, so a steady drag keeps putting off the
    // write until it pauses.
    saveTimer_.start();
    emit dataChanged(index(row), index(row));
    if (row == list_.selectedIndex) {
        emit selectedTargetChanged();
    }
}

// Carries the same values as the roles, under names without the "target" prefix. A field added to
// data() and roleNames() must be added here too if `targets` and `selectedTarget` are to show it.
QVariantMap CuboidTargetModel::targetMap(const CuboidTarget& target, bool selected) const
{
    return {{QStringLiteral("id"), target.id},
            {QStringLiteral("name"), target.name},
            {QStringLiteral("center"), toVector3D(target.center)},
            {QStringLiteral("size"), toVector3D(target.size)},
            {QStringLiteral("centerX"), settingText(target.center[0])},
            {QStringLiteral("centerY"), settingText(target.center[1])},
            {QStringLiteral("centerZ"), settingText(target.center[2])},
            {QStringLiteral("sizeX"), settingText(target.size[0])},
            {QStringLiteral("sizeY"), settingText(target.size[1])},
            {QStringLiteral("sizeZ"), settingText(target.size[2])},
            {QStringLiteral("selected"), selected}};
}

}  // namespace quenwick::app
