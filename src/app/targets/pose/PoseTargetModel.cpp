/*
 * Keeps an editable, persistent list of car poses and publishes it to the view as variant maps.
 * Each edit first checks its input and whether editing is enabled, then changes the list, and last
 * saves and emits signals, so a refused call leaves everything as it was. Typed edits and changes
 * to the list are written immediately, while drag edits only restart the save timer. Any save
 * stops that timer, and the destructor writes a drag that is still waiting for it.
 */
#include "app/targets/pose/PoseTargetModel.h"

#include "app/targets/TargetSaveTimer.h"
#include "app/targets/pose/PoseOrientation.h"

#include <QtCore/QtNumeric>

#include <cmath>

namespace quenwick::app {

namespace pose_target_model_detail {

constexpr auto kSettingsKey = "targets/poses";
constexpr float kBound = 10000000.0f;

const QString kNamePattern = QStringLiteral("Car pose %1");

bool inRange(double value)
{
    return std::isfinite(value) && std::fabs(value) <= static_cast<double>(kBound);
}

// Text that is no number, or a number outside the bound, counts as 0, so a bad seed entry still
// yields a usable default pose.
double seedValue(const QVariantMap& seed, const char* key)
{
    const auto value = readNumber(seed.value(QLatin1String(key)).toString());
    return value && inRange(*value) ? *value : 0.0;
}

// The target is written only after both vectors have passed, so a refused entry leaves it
// untouched. The angles must lie within the same bound before they are wrapped: a stored 270
// becomes -90.
bool readGeometry(const QJsonObject& object, PoseTarget& target)
{
    const auto position = readJsonVector(object.value(QStringLiteral("position")));
    const auto rotation = readJsonVector(object.value(QStringLiteral("rotation")));
    if (!position || !rotation || !isWithin(*position, kBound) || !isWithin(*rotation, kBound)) {
        return false;
    }
    target.position = *position;
    for (std::size_t angle = 0; angle < 3; ++angle) {
        target.angles[angle] = wrapDegrees(static_cast<double>((*rotation)[angle]));
    }
    return true;
}

// Whether new angles would leave a pose turned as it is: Qt's fuzzy
// comparison of 1 + each, in single precision.
bool sameAngles(const Vector3f& current, const Vector3f& next)
{
    // qFuzzyCompare is relative, so compared with an exact 0 even a tiny difference would count as
    // a change. With 1 added, 0 and 0.000001 are compared as 1 and 1.000001 and pass as equal.
    for (std::size_t angle = 0; angle < 3; ++angle) {
        if (!qFuzzyCompare(current[angle] + 1.0f, next[angle] + 1.0f)) {
            return false;
        }
    }
    return true;
}

// One unit along an axis, or back when that would leave the bound.
float shifted(float coordinate)
{
    // At the bound itself, 10000000 + 1 is too large and the result is 9999999. Floats hold whole
    // numbers of this size exactly, so the step is not lost to rounding.
    const float forward = coordinate + 1.0f;
    return forward > kBound ? coordinate - 1.0f : forward;
}

}  // namespace pose_target_model_detail

PoseTargetModel::PoseTargetModel(const QVariantMap& seedSettings, QObject* parent) : QObject(parent)
{
    connectSaveTimer(saveTimer_, this, &PoseTargetModel::saveTargets);
    // Loading emits no signal; the loaded list is read through the getters once construction is
    // done.
    loadTargets(seedSettings);
}

PoseTargetModel::~PoseTargetModel()
{
    // A drag that ended just before destruction may still be waiting for the timer, and would be
    // lost without this save.
    if (saveTimer_.isActive()) {
        saveTargets();
    }
}

QVariantList PoseTargetModel::targets() const
{
    return list_.maps([this](const PoseTarget& target, bool selected) { return targetMap(target, selected); });
}

QVariantMap PoseTargetModel::selectedTarget() const
{
    return list_.selectedMap([this](const PoseTarget& target, bool selected) { return targetMap(target, selected); });
}

void PoseTargetModel::setEditingEnabled(bool enabled)
{
    // Setting the same value again emits nothing, so a two-way binding settles instead of looping.
    if (enabled == list_.editingEnabled) {
        return;
    }
    list_.editingEnabled = enabled;
    emit editingEnabledChanged();
}

int PoseTargetModel::addTarget(double x, double y, double z, const QQuaternion& rotation)
{
    const auto position = singlePrecisionPoint(x, y, z, pose_target_model_detail::kBound);
    // Everything is checked before an id or a name is taken; -1 tells the caller that no row was
    // added.
    if (!list_.editingEnabled || !position || !isValidRotation(rotation) || count() >= kMaximumCount) {
        return -1;
    }
    return appendSelected(
        {newTargetId(), list_.nextFreeName(pose_target_model_detail::kNamePattern), *position, anglesOf(rotation)});
}

int PoseTargetModel::duplicateSelected()
{
    if (!list_.editingEnabled || !list_.hasSelection() || count() >= kMaximumCount) {
        return -1;
    }
    PoseTarget copy = list_.selected();
    // The copy needs its own id and name, since it starts as a full copy of the selected pose. It
    // moves one unit in x and z but keeps its height and angles, so it does not lie exactly on the
    // original.
    copy.id = newTargetId();
    copy.name = list_.nextFreeName(pose_target_model_detail::kNamePattern);
    copy.position[0] = pose_target_model_detail::shifted(copy.position[0]);
    copy.position[2] = pose_target_model_detail::shifted(copy.position[2]);
    return appendSelected(std::move(copy));
}

bool PoseTargetModel::removeTarget(int index)
{
    if (!list_.editingEnabled || !list_.canRemove(index)) {
        return false;
    }
    // Removing a row may or may not affect the selection, and the list reports which. The save
    // comes before the signals because directly connected slots run inside the emit and may call
    // back into the model.
    const bool selectionChanged = list_.remove(index);
    saveTargets();
    emit targetsChanged();
    if (selectionChanged) {
        emit selectedTargetChanged();
    }
    return true;
}

bool PoseTargetModel::selectTarget(int index)
{
    // Selecting does not depend on editingEnabled, unlike the edits.
    if (!list_.canSelect(index)) {
        return false;
    }
    list_.selectedIndex = index;
    saveTargets();
    // The whole list is announced too, because every pose's map carries its own "selected" flag.
    emit targetsChanged();
    emit selectedTargetChanged();
    return true;
}

bool PoseTargetModel::setName(int index, const QString& name)
{
    if (!list_.editingEnabled || !list_.rename(index, name)) {
        return false;
    }
    commit(index, true);
    return true;
}

bool PoseTargetModel::setPositionComponent(int index, const QString& axis, const QString& value)
{
    const int component = axisIndex(axis);
    const auto number = readNumber(value);
    // The index is checked before at() is called, and the number is checked as a double before it
    // is narrowed to float.
    if (component < 0 || !list_.editingEnabled || !list_.contains(index) || !number ||
        !pose_target_model_detail::inRange(*number)) {
        return false;
    }
    float& current = list_.at(index).position[static_cast<std::size_t>(component)];
    // False also means "nothing to do": a value equal to the current one within tolerance neither
    // saves nor emits.
    if (fuzzyEqual(current, *number)) {
        return false;
    }
    current = static_cast<float>(*number);
    commit(index, true);
    return true;
}

bool PoseTargetModel::setRotationComponent(int index, const QString& axis, const QString& value)
{
    const auto number = readNumber(value);
    const int angle = angleIndex(axis);
    if (!list_.editingEnabled || !list_.contains(index) || !number || !pose_target_model_detail::inRange(*number) ||
        angle < 0) {
        return false;
    }
    float& current = list_.at(index).angles[static_cast<std::size_t>(angle)];
    // Wrapped before the comparison, so typing 270 for an angle that is already -90 counts as no
    // change. The bound applies to the number as typed, before wrapping.
    const float wrapped = wrapDegrees(*number);
    if (fuzzyEqual(current, static_cast<double>(wrapped))) {
        return false;
    }
    current = wrapped;
    commit(index, true);
    return true;
}

bool PoseTargetModel::translateSelected(double x, double y, double z)
{
    if (!list_.editingEnabled || !list_.hasSelection()) {
        return false;
    }
    const auto moved = translatedPoint(list_.selected().position, x, y, z, pose_target_model_detail::kBound,
                                       pose_target_model_detail::kBound);
    // A refused move leaves the pose where it is; no axis is moved on its own.
    if (!moved) {
        return false;
    }
    list_.selected().position = *moved;
    // Drag steps arrive in quick succession, so each one only restarts the timer while the view is
    // still notified at once.
    commit(list_.selectedIndex, false);
    return true;
}

bool PoseTargetModel::moveSelectedTo(double x, double y, double z, const QQuaternion& rotation)
{
    if (!list_.editingEnabled || !list_.hasSelection()) {
        return false;
    }
    const auto position = singlePrecisionPoint(x, y, z, pose_target_model_detail::kBound);
    if (!position || !isValidRotation(rotation)) {
        return false;
    }
    const Vector3f angles = anglesOf(rotation);
    PoseTarget& target = list_.selected();
    // The view's rotation is compared as angles, not as a quaternion, because a quaternion and its
    // negation stand for the same turn. Positions are compared exactly, both being in single
    // precision already.
    if (*position == target.position && pose_target_model_detail::sameAngles(target.angles, angles)) {
        return false;
    }
    target.position = *position;
    target.angles = angles;
    commit(list_.selectedIndex, false);
    return true;
}

bool PoseTargetModel::rotateSelected(const QString& axis, double degrees)
{
    const int angle = angleIndex(axis);
    // An infinite or NaN turn has to be refused here, as wrapping it would store NaN as the angle.
    if (!list_.editingEnabled || !list_.hasSelection() || !std::isfinite(degrees) || angle < 0) {
        return false;
    }
    float& current = list_.selected().angles[static_cast<std::size_t>(angle)];
    // The turn is added to the one stored angle, not combined with the quaternion, so the other
    // two angles keep their values. A yaw of 170 turned by 20 gives 190, which wraps to -170.
    const float turned = wrapDegrees(static_cast<double>(current) + degrees);
    // A whole turn leaves the pose as it was.
    if (fuzzyEqual(current, static_cast<double>(turned))) {
        return false;
    }
    current = turned;
    commit(list_.selectedIndex, false);
    return true;
}

void PoseTargetModel::loadTargets(const QVariantMap& seedSettings)
{
    const StoredTargetDocument stored = readTargetDocument(pose_target_model_detail::kSettingsKey, kMaximumCount);
    // The last argument builds the default pose from the seed. It captures by reference, so it may
    // be used only during this call.
    loadReport_ = list_.load(stored, pose_target_model_detail::readGeometry, [&] {
        const auto position = [&](const char* key) {
            return static_cast<float>(pose_target_model_detail::seedValue(seedSettings, key));
        };
        const auto angle = [&](const char* key) {
            return wrapDegrees(pose_target_model_detail::seedValue(seedSettings, key));
        };
        // The angles are listed in the order of kYaw, kPitch and kRoll; another order would
        // silently swap them.
        return PoseTarget{newTargetId(),
                          pose_target_model_detail::kNamePattern.arg(1),
                          {position("x"), position("y"), position("z")},
                          {angle("yawDegrees"), angle("pitchDegrees"), angle("rollDegrees")}};
    });
}

void PoseTargetModel::saveTargets()
{
    // This save also covers any drag still pending, so the timer is stopped first. Otherwise it
    // would write the same list again, and the destructor would find it active.
    saveTimer_.stop();
    list_.save(pose_target_model_detail::kSettingsKey, [](const PoseTarget& target, QJsonObject& object) {
        // The keys and the order of the angles must match what readGeometry expects, or stored
        // poses would be refused or turned wrongly on the next load.
        object.insert(QStringLiteral("position"), toJsonArray(target.position));
        object.insert(QStringLiteral("rotation"), toJsonArray(target.angles));
    });
}

// Does not check kMaximumCount itself; addTarget and duplicateSelected do so before calling.
int PoseTargetModel::appendSelected(PoseTarget target)
{
    const int row = list_.append(std::move(target));
    saveTargets();
    emit targetsChanged();
    emit selectedTargetChanged();
    return row;
}

void PoseTargetModel::commit(int index, bool saveAtOnce)
{
    if (saveAtOnce) {
        saveTargets();
    } else {
        saveTimer_.start();
    }
    emit targetsChanged();
    // Editing a row that is not selected changes the list but not selectedTarget, so the second
    // signal is left out.
    if (index == list_.selectedIndex) {
        emit selectedTargetChanged();
    }
}

QVariantMap PoseTargetModel::targetMap(const PoseTarget& target, bool selected) const
{
    // Position and angles go out in two forms: a vector and a quaternion for placing the pose, and
    // texts for each single component.
    return {{QStringLiteral("id"), target.id},
            {QStringLiteral("name"), target.name},
            {QStringLiteral("kind"), QStringLiteral("pose")},
            {QStringLiteral("position"), toVector3D(target.position)},
            {QStringLiteral("rotation"), rotationOf(target.angles)},
            {QStringLiteral("x"), settingText(target.position[0])},
            {QStringLiteral("y"), settingText(target.position[1])},
            {QStringLiteral("z"), settingText(target.position[2])},
            {QStringLiteral("yawDegrees"), settingText(target.angles[kYaw])},
            {QStringLiteral("pitchDegrees"), settingText(target.angles[kPitch])},
            {QStringLiteral("rollDegrees"), settingText(target.angles[kRoll])},
            {QStringLiteral("selected"), selected}};
}

}  // namespace quenwick::app
