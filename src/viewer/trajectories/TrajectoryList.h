#pragma once

#include "viewer/geometry/RaceGeometry.h"
#include "viewer/geometry/ViewerGeometry.h"
#include "viewer/trajectories/TrajectoryGeometry.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <cstdint>
#include <memory>
#include <vector>

namespace quenwick::viewer {

// The paths drawn into the scene and their geometries: the preview tube,
// the Best tube and one line per search improvement. QML reads the list as
// entries of "kind", "runId", "name", "color", "opacity", "visible" and
// "geometry"; each keeps its visibility when its path is replaced.
class TrajectoryList {
public:
    static QString ImprovementId(std::uint64_t searchId, std::uint64_t improvementNumber);

    const QVariantList& paths() const { return paths_; }

    // The preview's tube, first in the list.
    void showPreview(const ViewerGeometryBuffers& tube, const QString& runId, const QString& name);
    // True when the list changed.
    bool removePreview();
    void showBest(const ViewerGeometryBuffers& tube, const QString& name);
    bool hasImprovement(const QString& id) const;
    // The newest line drawn over the others, which fade.
    void addImprovement(const QString& id, std::uint64_t searchId, std::uint64_t improvementNumber,
                        const TrajectoryLine& line);
    bool hasImprovements() const;
    // True when the list changed.
    bool clearImprovements();
    void clear();

    bool hasRun(const QString& runId) const;
    bool runVisible(const QString& runId) const;
    // True when it changed.
    bool setRunVisible(const QString& runId, bool visible);

private:
    QVariantList paths_;
    RaceGeometry previewGeometry_;
    bool previewShown_ = false;
    RaceGeometry bestGeometry_;
    std::vector<std::unique_ptr<RaceGeometry>> improvementGeometries_;
    std::vector<QString> improvementIds_;
};

}  // namespace quenwick::viewer
