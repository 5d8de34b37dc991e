/*
 * Keeps the list of path entries that QML reads in step with the geometry objects those entries
 * point to. Entries hold plain pointers, while the geometries belong to this class: the preview
 * and Best ones are reused as members, and each improvement gets its own heap object. An entry
 * must therefore leave the list before its geometry is destroyed. Entries are maps inside
 * QVariants, so a change is made on a copy and written back.
 */
#include "viewer/trajectories/TrajectoryList.h"

#include "viewer/preview/InputPreviewBuild.h"

#include <QtCore/QVariantMap>

#include <algorithm>

namespace quenwick::viewer {

namespace trajectory_list_detail {

const QString Kind = QStringLiteral("kind");
const QString RunIdKey = QStringLiteral("runId");
const QString Visible = QStringLiteral("visible");
const QString Opacity = QStringLiteral("opacity");
const QString Improvement = QStringLiteral("improvement");
const QString BestRunId = QStringLiteral("best");

QVector3D ToQt(const vantorel::Vector3& value)
{
    return {value.x, value.y, value.z};
}

// A missing "visible" counts as shown.
bool IsVisible(const QVariantMap& entry)
{
    return entry.value(Visible, true).toBool();
}

void SetTube(RaceGeometry& geometry, const ViewerGeometryBuffers& tube)
{
    SetRaceGeometryData(geometry, tube.filledVertices, 28, QQuick3DGeometry::PrimitiveType::Triangles, true,
                        ToQt(tube.boundsMin), ToQt(tube.boundsMax));
}

QVariant GeometryValue(RaceGeometry& geometry)
{
    // Stored as the base class pointer, so the QVariant's type is QQuick3DGeometry* rather than
    // the derived one. No ownership goes with it.
    return QVariant::fromValue(static_cast<QQuick3DGeometry*>(&geometry));
}

}  // namespace trajectory_list_detail

QString TrajectoryList::ImprovementId(std::uint64_t searchId, std::uint64_t improvementNumber)
{
    return QStringLiteral("improvement:%1:%2").arg(searchId).arg(improvementNumber);
}

void TrajectoryList::showPreview(const ViewerGeometryBuffers& tube, const QString& runId, const QString& name)
{
    using namespace trajectory_list_detail;
    const auto existing = std::find_if(paths_.begin(), paths_.end(), IsPreviewTrajectory);
    // A first preview starts visible, while a replacement keeps what the user of the list last
    // set.
    const bool visible = existing == paths_.end() || IsVisible(existing->toMap());
    const QVariantMap entry{
        {Kind, QStringLiteral("preview")},
        {RunIdKey, runId},
        {QStringLiteral("name"), name},
        {QStringLiteral("color"), QStringLiteral("#41c979")},
        {Opacity, 0.94},
        {QStringLiteral("geometry"), GeometryValue(previewGeometry_)},
        {Visible, visible},
    };
    // Replacing in place keeps the entry's position, and a new one goes to the front.
    if (existing != paths_.end()) {
        *existing = entry;
    } else {
        paths_.prepend(entry);
    }
    SetTube(previewGeometry_, tube);
    previewShown_ = true;
}

bool TrajectoryList::removePreview()
{
    const qsizetype before = paths_.size();
    paths_.removeIf(IsPreviewTrajectory);
    // The geometry is emptied according to the flag, independently of whether an entry was found;
    // the result speaks only of the list.
    if (previewShown_) {
        ClearRaceGeometry(previewGeometry_);
        previewShown_ = false;
    }
    return paths_.size() != before;
}

void TrajectoryList::showBest(const ViewerGeometryBuffers& tube, const QString& name)
{
    using namespace trajectory_list_detail;
    SetTube(bestGeometry_, tube);
    QVariantMap entry{
        {Kind, QStringLiteral("run")},
        {RunIdKey, BestRunId},
        {QStringLiteral("name"), name},
        {QStringLiteral("color"), QStringLiteral("#58a6ff")},
        {Opacity, 0.9},
        {QStringLiteral("geometry"), GeometryValue(bestGeometry_)},
    };
    // The entry is recognised by its fixed run id. It is overwritten where it stands, so a new
    // Best path changes neither the drawing order nor the visibility.
    for (QVariant& existing : paths_) {
        const QVariantMap map = existing.toMap();
        if (map.value(RunIdKey).toString() == BestRunId) {
            entry.insert(Visible, IsVisible(map));
            existing = entry;
            return;
        }
    }
    entry.insert(Visible, true);
    paths_.append(entry);
}

bool TrajectoryList::hasImprovement(const QString& id) const
{
    // addImprovement does not look for duplicates, so a caller that wants each id once has to ask
    // here first.
    return std::find(improvementIds_.begin(), improvementIds_.end(), id) != improvementIds_.end();
}

void TrajectoryList::addImprovement(const QString& id, std::uint64_t searchId, std::uint64_t improvementNumber,
                                    const TrajectoryLine& line)
{
    using namespace trajectory_list_detail;
    // Allocated on its own so that its address, which the entry stores, stays the same when the
    // vector of owners grows.
    auto geometry = std::make_unique<RaceGeometry>();
    SetRaceGeometryData(*geometry, line.vertices, 12, QQuick3DGeometry::PrimitiveType::Lines, false,
                        ToQt(line.boundsMin), ToQt(line.boundsMax));
    for (QVariant& existing : paths_) {
        // toMap() returns a copy, so the lowered opacity takes effect only through the assignment
        // back. Entries of other kinds keep their opacity.
        QVariantMap map = existing.toMap();
        if (map.value(Kind).toString() == Improvement) {
            map.insert(Opacity, 0.3);
            existing = map;
        }
    }
    paths_.append(QVariantMap{
        {Kind, Improvement},
        {QStringLiteral("name"), QStringLiteral("Improvement %1").arg(improvementNumber)},
        {QStringLiteral("color"), QStringLiteral("#ffb84d")},
        {Opacity, 0.96},
        {Visible, true},
        {QStringLiteral("searchId"), QVariant::fromValue<qulonglong>(searchId)},
        {QStringLiteral("improvementNumber"), QVariant::fromValue<qulonglong>(improvementNumber)},
        {QStringLiteral("geometry"), GeometryValue(*geometry)},
    });
    // Moving the owner leaves the object where it is, so the pointer already placed in the entry
    // remains valid.
    improvementGeometries_.push_back(std::move(geometry));
    improvementIds_.push_back(id);
}

bool TrajectoryList::hasImprovements() const
{
    // True when either the owned geometries or the list still hold an improvement.
    return !improvementGeometries_.empty() || std::any_of(paths_.begin(), paths_.end(), IsImprovementTrajectory);
}

bool TrajectoryList::clearImprovements()
{
    const qsizetype before = paths_.size();
    // The list lets go of the geometries before they are destroyed.
    paths_.removeIf(IsImprovementTrajectory);
    improvementGeometries_.clear();
    improvementIds_.clear();
    return paths_.size() != before;
}

void TrajectoryList::clear()
{
    // The list is emptied first so that no entry points to an improvement geometry destroyed
    // below. The preview and Best geometries are only cleared, as they are members used again
    // later.
    paths_.clear();
    ClearRaceGeometry(previewGeometry_);
    previewShown_ = false;
    ClearRaceGeometry(bestGeometry_);
    improvementGeometries_.clear();
    improvementIds_.clear();
}

bool TrajectoryList::hasRun(const QString& runId) const
{
    using namespace trajectory_list_detail;
    // Improvement entries carry no run id and read as an empty string, so they match no id that
    // has text.
    return std::any_of(paths_.begin(), paths_.end(),
                       [&](const QVariant& entry) { return entry.toMap().value(RunIdKey).toString() == runId; });
}

bool TrajectoryList::runVisible(const QString& runId) const
{
    using namespace trajectory_list_detail;
    for (const QVariant& entry : paths_) {
        const QVariantMap map = entry.toMap();
        if (map.value(RunIdKey).toString() == runId) {
            return IsVisible(map);
        }
    }
    // A run that is not in the list counts as hidden, unlike a listed entry without the visibility
    // key.
    return false;
}

bool TrajectoryList::setRunVisible(const QString& runId, bool visible)
{
    using namespace trajectory_list_detail;
    for (QVariant& entry : paths_) {
        QVariantMap map = entry.toMap();
        if (map.value(RunIdKey).toString() != runId) {
            continue;
        }
        // Returns false both for an unknown run and for one already in the requested state, so
        // true means that an entry was really rewritten.
        if (IsVisible(map) == visible) {
            return false;
        }
        map.insert(Visible, visible);
        entry = map;
        return true;
    }
    return false;
}

}  // namespace quenwick::viewer
