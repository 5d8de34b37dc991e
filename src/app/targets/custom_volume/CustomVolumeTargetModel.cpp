/*
 * Keeps the list of custom volumes, applies edits to them, stores them and hands them to QML as
 * maps. An edit is first checked against the editing and drawing state, then its new value is
 * validated, and only then is the list changed, the mesh rebuilt, the change saved and the signals
 * sent. Drag edits share one timer that delays the save, while the others save directly. Drawing
 * is a separate mode: it sets the old polygon aside, collects points without saving, and ends by
 * storing the new outline or restoring the old one.
 */
#include "app/targets/custom_volume/CustomVolumeTargetModel.h"

#include "app/targets/TargetSaveTimer.h"
#include "app/targets/custom_volume/CustomVolumeGeometry.h"
#include "app/targets/custom_volume/CustomVolumePlane.h"
#include "app/targets/custom_volume/CustomVolumePolygon.h"

#include <QtCore/QJsonArray>
#include <QtQml/QQmlEngine>

#include <algorithm>
#include <cmath>

namespace quenwick::app {

namespace custom_volume_target_model_detail {

constexpr auto kSettingsKey = "targets/customVolumes";
// Below 2^24, so float holds it exactly and the float and double comparisons use the same limit.
// It equals kLargestCoordinate, the limit isValidPolygon applies to vertices.
constexpr float kCoordinateBound = 10000000.0f;
constexpr float kSmallestDepth = 0.001f;
constexpr float kLargestDepth = 10000000.0f;
constexpr float kDefaultDepth = 5.0f;
// Consecutive drawn points lie farther apart than this, in plane units.
constexpr double kDrawnPointSpacing = 0.001;

const QString kNamePattern = QStringLiteral("Custom volume %1");
const QString kDefaultPlane = QStringLiteral("xz");

// Must pass isValidPolygon, because new volumes take it unchecked and the seed falls back to it.
// Its doubled area is 100, far above the tolerance.
std::vector<PlanePoint> defaultPolygon()
{
    return {{-5.0, -5.0}, {5.0, -5.0}, {0.0, 5.0}};
}

bool inRange(double value)
{
    return std::isfinite(value) && std::fabs(value) <= static_cast<double>(kCoordinateBound);
}

std::optional<double> coordinateOf(const QString& text)
{
    const auto value = readNumber(text);
    return value && inRange(*value) ? value : std::nullopt;
}

// NaN fails both comparisons and so is no depth.
bool isDepth(double value)
{
    return value >= static_cast<double>(kSmallestDepth) && value <= static_cast<double>(kLargestDepth);
}

float seedValue(const QVariantMap& seed, const char* key, float fallback)
{
    const auto value = coordinateOf(seed.value(QLatin1String(key)).toString());
    return value ? static_cast<float>(*value) : fallback;
}

// An entry of another shape than [u, v] empties the polygon.
std::vector<PlanePoint> readJsonPolygon(const QJsonValue& value)
{
    const QJsonArray entries = value.toArray();
    // A value that is not an array reads as an empty one and ends here too. The empty result is
    // refused later by isValidPolygon.
    if (entries.size() < 3 || entries.size() > static_cast<qsizetype>(kMaximumPolygonVertices)) {
        return {};
    }
    std::vector<PlanePoint> vertices;
    for (const QJsonValue entry : entries) {
        const QJsonArray pair = entry.toArray();
        if (!entry.isArray() || pair.size() != 2) {
            return {};
        }
        // NaN stands in for an element that is not a number, so isValidPolygon refuses the
        // polygon; a default of 0 would quietly move the vertex.
        vertices.push_back({pair.at(0).toDouble(qQNaN()), pair.at(1).toDouble(qQNaN())});
    }
    return vertices;
}

// Reads all four parts before it writes any, so a refused entry leaves the target untouched. A
// missing or non-numeric depth becomes -1 and fails the range test. The test for a missing origin
// has to come before the origin is dereferenced.
bool readGeometry(const QJsonObject& object, CustomVolumeTarget& target)
{
    const auto origin = readJsonVector(object.value(QStringLiteral("origin")));
    const QString plane = object.value(QStringLiteral("plane")).toString();
    const float depth = static_cast<float>(object.value(QStringLiteral("depth")).toDouble(-1.0));
    std::vector<PlanePoint> vertices = readJsonPolygon(object.value(QStringLiteral("vertices")));
    if (!origin || !isValidPlane(plane) || !(depth >= kSmallestDepth && depth <= kLargestDepth) ||
        !isValidPolygon(vertices) || !isWithin(*origin, kCoordinateBound)) {
        return false;
    }
    target.plane = plane;
    target.origin = *origin;
    target.depth = depth;
    target.vertices = std::move(vertices);
    return true;
}

QJsonArray toJsonPolygon(const std::vector<PlanePoint>& vertices)
{
    QJsonArray stored;
    for (const PlanePoint& vertex : vertices) {
        stored.append(QJsonArray{vertex.u, vertex.v});
    }
    return stored;
}

QVector3D originOf(const CustomVolumeTarget& target)
{
    return toVector3D(target.origin);
}

}  // namespace custom_volume_target_model_detail

// Defaulted here and not in the header, which only forward-declares CustomVolumeGeometry: the
// unique_ptr members need the complete type to delete their meshes.
CustomVolumeTarget::CustomVolumeTarget() = default;
CustomVolumeTarget::CustomVolumeTarget(CustomVolumeTarget&&) noexcept = default;
CustomVolumeTarget& CustomVolumeTarget::operator=(CustomVolumeTarget&&) noexcept = default;
CustomVolumeTarget::~CustomVolumeTarget() = default;

CustomVolumeTargetModel::CustomVolumeTargetModel(const QVariantMap& seedSettings, QObject* parent) : QObject(parent)
{
    connectSaveTimer(saveTimer_, this, &CustomVolumeTargetModel::saveTargets);
    loadTargets(seedSettings);
}

CustomVolumeTargetModel::~CustomVolumeTargetModel()
{
    // An active timer means a drag edit has not been written yet, and it would be lost with the
    // model. An unfinished drawing is not written here: beginDrawing has already flushed the
    // timer, and the edits that start it are refused while drawing.
    if (saveTimer_.isActive()) {
        saveTargets();
    }
}

QVariantList CustomVolumeTargetModel::targets() const
{
    return list_.maps([this](const CustomVolumeTarget& target, bool selected) { return targetMap(target, selected); });
}

QVariantMap CustomVolumeTargetModel::selectedTarget() const
{
    return list_.selectedMap([this](const CustomVolumeTarget& target, bool selected) { return targetMap(target, selected); });
}

// Returns the new row, or -1 when the model is not editable, the plane or origin is refused, or
// the list is full.
int CustomVolumeTargetModel::addTarget(const QString& plane, double originX, double originY, double originZ)
{
    const auto origin =
        singlePrecisionPoint(originX, originY, originZ, custom_volume_target_model_detail::kCoordinateBound);
    if (!editable() || !isValidPlane(plane) || !origin || count() >= kMaximumCount) {
        return -1;
    }
    CustomVolumeTarget target;
    target.id = newTargetId();
    target.name = list_.nextFreeName(custom_volume_target_model_detail::kNamePattern);
    target.plane = plane;
    target.origin = *origin;
    target.depth = custom_volume_target_model_detail::kDefaultDepth;
    target.vertices = custom_volume_target_model_detail::defaultPolygon();
    return appendSelected(std::move(target));
}

int CustomVolumeTargetModel::duplicateSelected()
{
    if (!editable() || !list_.hasSelection() || count() >= kMaximumCount) {
        return -1;
    }
    const CustomVolumeTarget& original = list_.selected();
    // The target can be moved but not copied, so the fields are taken one by one. The mesh
    // pointers stay null, and appendSelected then gives the copy meshes of its own.
    CustomVolumeTarget copy;
    copy.id = newTargetId();
    copy.name = list_.nextFreeName(custom_volume_target_model_detail::kNamePattern);
    copy.plane = original.plane;
    copy.origin = original.origin;
    copy.depth = original.depth;
    copy.vertices = original.vertices;
    // The copy moves by one unit in x and z whatever its plane is, so it does not cover the
    // original. At the upper bound it steps back instead: 10000000 would become 10000001, so the
    // copy gets 9999999.
    for (const std::size_t axis : {std::size_t{0}, std::size_t{2}}) {
        const float shifted = copy.origin[axis] + 1.0f;
        copy.origin[axis] =
            shifted > custom_volume_target_model_detail::kCoordinateBound ? copy.origin[axis] - 1.0f : shifted;
    }
    return appendSelected(std::move(copy));
}

bool CustomVolumeTargetModel::removeTarget(int index)
{
    if (!editable() || !list_.canRemove(index)) {
        return false;
    }
    // The return value tells whether the selection was affected, which decides if the second
    // signal is needed.
    const bool selectionChanged = list_.remove(index);
    saveTargets();
    emit targetsChanged();
    if (selectionChanged) {
        emit selectedTargetChanged();
    }
    return true;
}

bool CustomVolumeTargetModel::selectTarget(int index)
{
    if (!editable() || !list_.canSelect(index)) {
        return false;
    }
    list_.selectedIndex = index;
    saveTargets();
    emit targetsChanged();
    emit selectedTargetChanged();
    return true;
}

bool CustomVolumeTargetModel::setName(int index, const QString& name)
{
    if (!editable() || !list_.rename(index, name)) {
        return false;
    }
    // No commit here, because the mesh does not depend on the name.
    saveTargets();
    notifyTargetChanged(index);
    return true;
}

bool CustomVolumeTargetModel::setPlane(int index, const QString& plane)
{
    // The index check must come first, since the last comparison reads the entry. An unknown plane
    // has to be refused here because the coordinate mapping would silently treat it as "xz". The
    // polygon needs no new check: its validity depends on u and v alone.
    if (!editable(index) || !isValidPlane(plane) || plane == list_.at(index).plane) {
        return false;
    }
    list_.at(index).plane = plane;
    commit(index, true);
    return true;
}

bool CustomVolumeTargetModel::setOriginComponent(int index, const QString& axis, const QString& value)
{
    const int component = axisIndex(axis);
    const auto number = custom_volume_target_model_detail::coordinateOf(value);
    if (!editable(index) || component < 0 || !number) {
        return false;
    }
    float& current = list_.at(index).origin[static_cast<std::size_t>(component)];
    // An unchanged value is refused, which spares a rebuild, a save and the signals.
    if (fuzzyEqual(current, *number)) {
        return false;
    }
    current = static_cast<float>(*number);
    commit(index, true);
    return true;
}

bool CustomVolumeTargetModel::setDepth(int index, const QString& value)
{
    const auto number = custom_volume_target_model_detail::coordinateOf(value);
    // The order matters: the index and the parsed number are checked before the range test and the
    // comparison use them.
    if (!editable(index) || !number || !custom_volume_target_model_detail::isDepth(*number) ||
        fuzzyEqual(list_.at(index).depth, *number)) {
        return false;
    }
    list_.at(index).depth = static_cast<float>(*number);
    commit(index, true);
    return true;
}

bool CustomVolumeTargetModel::setVertex(int index, int vertexIndex, const QString& axis, const QString& value)
{
    const auto number = custom_volume_target_model_detail::coordinateOf(value);
    const bool u = axis == QLatin1String("u");
    if (!editable(index) || vertexIndex < 0 ||
        vertexIndex >= static_cast<int>(list_.at(index).vertices.size()) || !number ||
        (!u && axis != QLatin1String("v"))) {
        return false;
    }
    // The change is tried on a copy, because moving one vertex can make edges cross or put
    // neighbours in line. When that happens, the stored polygon stays as it was.
    std::vector<PlanePoint> vertices = list_.at(index).vertices;
    PlanePoint& vertex = vertices[static_cast<std::size_t>(vertexIndex)];
    (u ? vertex.u : vertex.v) = *number;
    if (!isValidPolygon(vertices)) {
        return false;
    }
    list_.at(index).vertices = std::move(vertices);
    commit(index, true);
    return true;
}

// Moves a vertex of the selected volume to a world point, dropping the part along the normal. In
// plane "xz" with origin (1, 2, 3), the point (4, 9, 8) gives u = 3 and v = 5.
bool CustomVolumeTargetModel::setVertexWorld(int vertexIndex, double x, double y, double z)
{
    const auto world = singlePrecisionPoint(x, y, z, custom_volume_target_model_detail::kCoordinateBound);
    if (!editable() || !list_.hasSelection() || vertexIndex < 0 ||
        vertexIndex >= static_cast<int>(list_.selected().vertices.size()) || !world) {
        return false;
    }
    const CustomVolumeTarget& target = list_.selected();
    std::vector<PlanePoint> vertices = target.vertices;
    vertices[static_cast<std::size_t>(vertexIndex)] =
        worldToPlane(target.plane, custom_volume_target_model_detail::originOf(target), toVector3D(*world));
    // Also catches coordinates that grew too large: a world x of 10000000 with an origin x of
    // -10000000 gives 20000000, beyond the vertex limit.
    if (!isValidPolygon(vertices)) {
        return false;
    }
    list_.selected().vertices = std::move(vertices);
    commit(list_.selectedIndex, false);
    return true;
}

bool CustomVolumeTargetModel::addVertexWorld(double x, double y, double z)
{
    const auto world = singlePrecisionPoint(x, y, z, custom_volume_target_model_detail::kCoordinateBound);
    // Tests the two flags directly, because editable() is false for as long as a drawing runs.
    if (!list_.editingEnabled || !drawing_ || !list_.hasSelection() ||
        list_.selected().vertices.size() >= kMaximumPolygonVertices || !world) {
        return false;
    }
    CustomVolumeTarget& target = list_.selected();
    const PlanePoint point =
        worldToPlane(target.plane, custom_volume_target_model_detail::originOf(target), toVector3D(*world));
    if (!target.vertices.empty()) {
        const PlanePoint& last = target.vertices.back();
        // Compares with the last point only, so a pointer that rests does not pile up points.
        // Crossings and closeness to earlier points are left to finishDrawing, since an outline in
        // progress need not be valid.
        if (!(std::hypot(point.u - last.u, point.v - last.v) > custom_volume_target_model_detail::kDrawnPointSpacing)) {
            return false;
        }
    }
    target.vertices.push_back(point);
    // The mesh follows the points, but commit is avoided because it would save the unfinished
    // outline.
    rebuildGeometry(target);
    emit targetsChanged();
    emit selectedTargetChanged();
    return true;
}

bool CustomVolumeTargetModel::removeVertex(int index, int vertexIndex)
{
    if (!editable(index)) {
        return false;
    }
    std::vector<PlanePoint> vertices = list_.at(index).vertices;
    // A triangle cannot lose a vertex, so at least four are needed.
    if (vertices.size() < 4 || vertexIndex < 0 || vertexIndex >= static_cast<int>(vertices.size())) {
        return false;
    }
    vertices.erase(vertices.begin() + vertexIndex);
    // Removing a vertex can line up its neighbours. From (0,0), (2,0), (3,1), (4,0), (2,5), taking
    // out (3,1) leaves (0,0), (2,0), (4,0) in line, and the removal is refused.
    if (!isValidPolygon(vertices)) {
        return false;
    }
    list_.at(index).vertices = std::move(vertices);
    commit(index, true);
    return true;
}

bool CustomVolumeTargetModel::translateSelected(double x, double y, double z)
{
    if (!editable() || !list_.hasSelection()) {
        return false;
    }
    const auto moved = translatedPoint(list_.selected().origin, x, y, z, kUnbounded,
                                       custom_volume_target_model_detail::kCoordinateBound);
    if (!moved) {
        return false;
    }
    // Only the origin changes. The vertices are relative to it, so the whole outline moves along
    // and stays valid.
    list_.selected().origin = *moved;
    commit(list_.selectedIndex, false);
    return true;
}

bool CustomVolumeTargetModel::moveSelectedTo(double x, double y, double z)
{
    if (!editable() || !list_.hasSelection()) {
        return false;
    }
    const auto origin = singlePrecisionPoint(x, y, z, custom_volume_target_model_detail::kCoordinateBound);
    // A move to the present origin is refused, so it causes no rebuild and no delayed save.
    if (!origin || *origin == list_.selected().origin) {
        return false;
    }
    list_.selected().origin = *origin;
    commit(list_.selectedIndex, false);
    return true;
}

bool CustomVolumeTargetModel::resizeDepthSelected(double delta)
{
    if (!std::isfinite(delta) || !editable() || !list_.hasSelection()) {
        return false;
    }
    // The sum is formed in double and refused, not clamped, when it leaves the range: depth 5 with
    // delta -5 gives 0, and the depth stays 5.
    const double resized = static_cast<double>(list_.selected().depth) + delta;
    // A zero delta is accepted: a drag handle reports every move.
    if (!custom_volume_target_model_detail::isDepth(resized)) {
        return false;
    }
    list_.selected().depth = static_cast<float>(resized);
    commit(list_.selectedIndex, false);
    return true;
}

void CustomVolumeTargetModel::setEditingEnabled(bool enabled)
{
    if (enabled == list_.editingEnabled) {
        return;
    }
    if (!enabled) {
        // Runs while the flag is still true, so the old polygon is back before
        // editingEnabledChanged is sent. A waiting drag save is not affected, as saveTargets does
        // not look at the flag.
        cancelDrawing();
    }
    list_.editingEnabled = enabled;
    emit editingEnabledChanged();
}

bool CustomVolumeTargetModel::setVerticesText(int index, const QString& text)
{
    if (!editable(index)) {
        return false;
    }
    std::vector<PlanePoint> vertices = parsePolygonText(text);
    // Both sides are compared in canonical text, so a different spelling of the same numbers, such
    // as "1.50,2" for "1.5,2", counts as no change.
    if (!isValidPolygon(vertices) || formatPolygonText(vertices) == formatPolygonText(list_.at(index).vertices)) {
        return false;
    }
    list_.at(index).vertices = std::move(vertices);
    commit(index, true);
    return true;
}

bool CustomVolumeTargetModel::beginDrawing()
{
    if (!editable() || !list_.hasSelection()) {
        return false;
    }
    // A cancel leaves the stored document as it was before the drawing, so
    // a drag still waiting to be saved is written now.
    if (saveTimer_.isActive()) {
        saveTargets();
    }
    CustomVolumeTarget& target = list_.selected();
    // Must follow the save above, which would otherwise store an empty polygon. While drawing_ is
    // set, adding, removing and selecting are refused, so the backup keeps belonging to the
    // selected target.
    drawingBackup_ = std::exchange(target.vertices, {});
    drawing_ = true;
    rebuildGeometry(target);
    notifyDrawingChanged();
    return true;
}

bool CustomVolumeTargetModel::finishDrawing()
{
    // An outline that is not valid yet is refused and the drawing goes on, so more points can be
    // added or the drawing cancelled. The mesh needs no rebuild, since addVertexWorld rebuilt it
    // after the last accepted point.
    if (!drawing_ || !list_.hasSelection() || !isValidPolygon(list_.selected().vertices)) {
        return false;
    }
    drawingBackup_.clear();
    drawing_ = false;
    saveTargets();
    notifyDrawingChanged();
    return true;
}

void CustomVolumeTargetModel::cancelDrawing()
{
    if (!drawing_ || !list_.hasSelection()) {
        return;
    }
    CustomVolumeTarget& target = list_.selected();
    // Puts the old polygon back and leaves the backup empty. No save is needed because the stored
    // document still holds this polygon.
    target.vertices = std::exchange(drawingBackup_, {});
    drawing_ = false;
    rebuildGeometry(target);
    notifyDrawingChanged();
}

// False while drawing, which is how the other edits are kept away from the unfinished outline.
bool CustomVolumeTargetModel::editable() const
{
    return list_.editingEnabled && !drawing_;
}

bool CustomVolumeTargetModel::editable(int index) const
{
    return editable() && list_.contains(index);
}

void CustomVolumeTargetModel::loadTargets(const QVariantMap& seedSettings)
{
    const StoredTargetDocument stored =
        readTargetDocument(custom_volume_target_model_detail::kSettingsKey, kMaximumCount);
    // readGeometry fills each stored entry, and the lambda builds the default volume from the
    // seed. Seed parts fall back one by one: a bad plane becomes "xz" and a bad polygon the
    // default triangle, without discarding the rest.
    loadReport_ = list_.load(stored, custom_volume_target_model_detail::readGeometry, [&] {
        CustomVolumeTarget target;
        target.id = newTargetId();
        target.name = custom_volume_target_model_detail::kNamePattern.arg(1);
        target.plane =
            seedSettings.value(QStringLiteral("plane"), custom_volume_target_model_detail::kDefaultPlane).toString();
        if (!isValidPlane(target.plane)) {
            target.plane = custom_volume_target_model_detail::kDefaultPlane;
        }
        target.vertices =
            parsePolygonText(seedSettings
                                 .value(QStringLiteral("polygon"),
                                        formatPolygonText(custom_volume_target_model_detail::defaultPolygon()))
                                 .toString());
        if (!isValidPolygon(target.vertices)) {
            target.vertices = custom_volume_target_model_detail::defaultPolygon();
        }
        target.origin = {custom_volume_target_model_detail::seedValue(seedSettings, "originX", 0.0f),
                         custom_volume_target_model_detail::seedValue(seedSettings, "originY", 0.0f),
                         custom_volume_target_model_detail::seedValue(seedSettings, "originZ", 0.0f)};
        // An out-of-range seed depth is pulled to the nearest limit, so 0 becomes 0.001, whereas a
        // stored entry with such a depth is refused.
        target.depth = std::clamp(custom_volume_target_model_detail::seedValue(
                                      seedSettings, "depth", custom_volume_target_model_detail::kDefaultDepth),
                                  custom_volume_target_model_detail::kSmallestDepth,
                                  custom_volume_target_model_detail::kLargestDepth);
        return target;
    });
    // Loading sets no meshes, so each target gets its first one here; without it, QML would
    // receive a null geometry.
    for (CustomVolumeTarget& target : list_.targets) {
        rebuildGeometry(target);
    }
}

void CustomVolumeTargetModel::saveTargets()
{
    // This write includes any drag edit still waiting, so the pending one is dropped.
    saveTimer_.stop();
    list_.save(custom_volume_target_model_detail::kSettingsKey, [](const CustomVolumeTarget& target,
                                                                   QJsonObject& object) {
        // These keys and value shapes must match what readGeometry reads, or the entry is refused
        // at the next load.
        object.insert(QStringLiteral("plane"), target.plane);
        object.insert(QStringLiteral("origin"), toJsonArray(target.origin));
        object.insert(QStringLiteral("depth"), static_cast<double>(target.depth));
        object.insert(QStringLiteral("vertices"), custom_volume_target_model_detail::toJsonPolygon(target.vertices));
    });
}

int CustomVolumeTargetModel::appendSelected(CustomVolumeTarget target)
{
    // Done before the move into the list; the meshes are held by pointer, so they keep their
    // addresses when the target moves.
    rebuildGeometry(target);
    const int row = list_.append(std::move(target));
    saveTargets();
    emit targetsChanged();
    emit selectedTargetChanged();
    return row;
}

// Writes the hidden mesh and then swaps the pointers. With A shown and B idle, B is rebuilt and
// becomes the shown one, and the next rebuild writes A. Callers therefore have to notify after
// each rebuild: if QML still held A, the next call would rewrite the mesh on screen.
void CustomVolumeTargetModel::rebuildGeometry(CustomVolumeTarget& target)
{
    if (!target.geometry) {
        target.geometry = std::make_unique<viewer::CustomVolumeGeometry>();
        target.idleGeometry = std::make_unique<viewer::CustomVolumeGeometry>();
        // They have no parent; QML must never take them for its own.
        QQmlEngine::setObjectOwnership(target.geometry.get(), QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(target.idleGeometry.get(), QQmlEngine::CppOwnership);
    }
    target.idleGeometry->rebuild(target.plane, custom_volume_target_model_detail::originOf(target), target.depth,
                                 target.vertices);
    std::swap(target.geometry, target.idleGeometry);
}

void CustomVolumeTargetModel::commit(int index, bool saveAtOnce)
{
    // The rebuild comes before the signals, because their handlers read the new mesh pointer
    // through targetMap.
    rebuildGeometry(list_.at(index));
    if (saveAtOnce) {
        saveTargets();
    } else {
        // Starting a running QTimer restarts it, so a steady drag keeps putting the write off
        // until it pauses.
        saveTimer_.start();
    }
    notifyTargetChanged(index);
}

void CustomVolumeTargetModel::notifyTargetChanged(int index)
{
    emit targetsChanged();
    if (index == list_.selectedIndex) {
        emit selectedTargetChanged();
    }
}

// Callers set drawing_ and the vertices first, so handlers see the finished state.
void CustomVolumeTargetModel::notifyDrawingChanged()
{
    emit drawingChanged();
    emit targetsChanged();
    emit selectedTargetChanged();
}

// Builds the map QML reads. For the default triangle in "xz" at origin zero with depth 5, the
// centroid is about (0, 0, -1.67), the depth handle (0, 5, -1.67), the focus centre (0, 2.5,
// -1.67) and the focus extent 14.14, twice the distance of the farthest vertex from the origin.
QVariantMap CustomVolumeTargetModel::targetMap(const CustomVolumeTarget& target, bool selected) const
{
    const QVector3D origin = custom_volume_target_model_detail::originOf(target);
    QVariantList vertices;
    QVector3D centroid = origin;
    float focusExtent = target.depth;
    // The polygon is empty right after a drawing begins. The centroid then stays at the origin,
    // and the division by the vertex count is skipped.
    if (!target.vertices.empty()) {
        QVector3D sum;
        for (std::size_t index = 0; index < target.vertices.size(); ++index) {
            const PlanePoint& vertex = target.vertices[index];
            const QVector3D world = planeToWorld(target.plane, origin, vertex, 0.0f);
            sum += world;
            focusExtent = std::max(focusExtent, static_cast<float>(2.0 * std::hypot(vertex.u, vertex.v)));
            vertices.append(QVariantMap{{QStringLiteral("index"), static_cast<int>(index)},
                                        {QStringLiteral("u"), formatCoordinateText(vertex.u)},
                                        {QStringLiteral("v"), formatCoordinateText(vertex.v)},
                                        {QStringLiteral("world"), world}});
        }
        // The mean of the vertices, not the centre of the area, so closely spaced vertices pull it
        // towards them.
        centroid = sum / static_cast<float>(target.vertices.size());
    }
    // The centroid is taken into plane coordinates and back out with the depth as its offset,
    // which puts the handle on the far face.
    const QVector3D depthHandle =
        planeToWorld(target.plane, origin, worldToPlane(target.plane, origin, centroid), target.depth);
    // The vertex texts are rounded to three decimals for display, while the polygon text keeps
    // fifteen digits. The geometry is a bare pointer to a mesh the target owns, and "valid" can be
    // false while drawing.
    return {{QStringLiteral("id"), target.id},
            {QStringLiteral("name"), target.name},
            {QStringLiteral("kind"), QStringLiteral("custom")},
            {QStringLiteral("plane"), target.plane},
            {QStringLiteral("origin"), origin},
            {QStringLiteral("originX"), settingText(target.origin[0])},
            {QStringLiteral("originY"), settingText(target.origin[1])},
            {QStringLiteral("originZ"), settingText(target.origin[2])},
            {QStringLiteral("depth"), settingText(target.depth)},
            {QStringLiteral("polygon"), formatPolygonText(target.vertices)},
            {QStringLiteral("vertices"), vertices},
            {QStringLiteral("vertexCount"), static_cast<int>(target.vertices.size())},
            {QStringLiteral("centroid"), centroid},
            {QStringLiteral("depthHandle"), depthHandle},
            {QStringLiteral("focusCenter"), (centroid + depthHandle) * 0.5f},
            {QStringLiteral("focusSize"), QVector3D(focusExtent, focusExtent, focusExtent)},
            {QStringLiteral("geometry"), QVariant::fromValue(static_cast<QObject*>(target.geometry.get()))},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("valid"), isValidPolygon(target.vertices)}};
}

}  // namespace quenwick::app
