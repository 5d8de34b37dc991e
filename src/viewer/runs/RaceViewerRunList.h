#pragma once

#include "viewer/runs/RaceViewerRun.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <cstdint>
#include <memory>
#include <vector>

namespace quenwick::viewer {

// Adds a frame the debugger reported to its run: one of the run's newest
// time replaces that frame, an older one is refused (false) and changes
// nothing. The checkpoint splits follow.
bool TakeDebuggerFrame(RaceViewerRun& run, const RaceViewerFrame& frame);

// The runs on the loaded map, in the order they came, and the one selected.
class RaceViewerRunList {
public:
    const std::vector<RaceViewerRun>& all() const { return runs_; }
    bool empty() const { return runs_.empty(); }
    std::size_t size() const { return runs_.size(); }

    const QString& selectedId() const { return selectedId_; }
    // Null when nothing is selected.
    const RaceViewerRun* selected() const { return find(selectedId_); }
    // -1 when nothing is selected.
    int selectedIndex() const;
    // The selected run's last frame time; 0 without one.
    std::int64_t selectedDurationMs() const;

    RaceViewerRun* find(const QString& id);
    const RaceViewerRun* find(const QString& id) const;

    // Replaces the run of that id in its place, keeping its runtime when the
    // new one has none, or adds it last. Its checkpoint splits are taken from
    // its frames.
    void addOrReplace(const QString& id, const QString& label, RaceViewerFrames frames,
                      vantorel::experimental::PhysicsSandboxInputEvents inputs,
                      std::shared_ptr<ManualDriveRuntime> runtime);
    RaceViewerRun& append(RaceViewerRun run);
    // False when no run has that id. A removed selected run leaves the first
    // run selected, or none.
    bool remove(const QString& id);
    void select(const QString& id) { selectedId_ = id; }
    void clear();

    // Every run's car at that time.
    void samplePoses(std::int64_t timeMs);

    // For QML: id and name of each run.
    QVariantList options() const;
    // For QML: each run's car, index and whether it is selected.
    QVariantList poses() const;

private:
    std::vector<RaceViewerRun> runs_;
    QString selectedId_;
};

}  // namespace quenwick::viewer
