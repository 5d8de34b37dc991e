/*
 * Keeps the runs in a vector in arrival order and remembers the selected one by id, so the
 * selection survives when runs move in memory. Lookups scan for the id. Pointers and references
 * from find and append point into the vector and last only until runs are next added or removed.
 * Poses are stored in the runs by samplePoses, and poses() reports what was stored last, so
 * sampling has to come first.
 */
#include "viewer/runs/RaceViewerRunList.h"

#include "viewer/playback/FrameSampling.h"
#include "viewer/timing/RaceViewerCheckpointSplit.h"

#include <QtCore/QVariantMap>

#include <algorithm>

namespace quenwick::viewer {

// Relies on the frames being in rising time order, so only the last one is compared. With the
// newest at 200 ms, a frame at 210 is appended, one at 200 replaces it and one at 190 is refused.
bool TakeDebuggerFrame(RaceViewerRun& run, const RaceViewerFrame& frame)
{
    if (run.frames.empty() || run.frames.back().timeMs < frame.timeMs) {
        // Read before the push, after which back() would be the new frame and give its own count.
        const std::uint32_t handled = run.frames.empty() ? 0 : run.frames.back().checkpointsCollected;
        run.frames.push_back(frame);
        AppendCheckpointSplits(run.checkpointSplits, handled, frame);
        return true;
    }
    if (run.frames.back().timeMs > frame.timeMs) {
        return false;
    }
    run.frames.back() = frame;
    // The replaced frame may have had another checkpoint count, so the splits are rebuilt from all
    // frames and not extended.
    run.checkpointSplits = CheckpointSplitsOf(run.frames);
    return true;
}

int RaceViewerRunList::selectedIndex() const
{
    for (std::size_t index = 0; index < runs_.size(); ++index) {
        if (runs_[index].id == selectedId_) {
            return static_cast<int>(index);
        }
    }
    // Also the answer for a selected id that names no run, since select() stores ids unchecked.
    return -1;
}

std::int64_t RaceViewerRunList::selectedDurationMs() const
{
    const RaceViewerRun* run = selected();
    // This is the last frame's time, not the distance from the first: frames from 1000 to 5000
    // give 5000.
    return run && !run->frames.empty() ? run->frames.back().timeMs : 0;
}

RaceViewerRun* RaceViewerRunList::find(const QString& id)
{
    const auto found = std::find_if(runs_.begin(), runs_.end(), [&](const RaceViewerRun& run) { return run.id == id; });
    return found == runs_.end() ? nullptr : &*found;
}

const RaceViewerRun* RaceViewerRunList::find(const QString& id) const
{
    // The non-const find modifies nothing, and its result leaves here as a pointer to const.
    return const_cast<RaceViewerRunList*>(this)->find(id);
}

void RaceViewerRunList::addOrReplace(const QString& id, const QString& label, RaceViewerFrames frames,
                                     vantorel::experimental::PhysicsSandboxInputEvents inputs,
                                     std::shared_ptr<ManualDriveRuntime> runtime)
{
    // Taken before either branch moves the frames away.
    RaceViewerCheckpointSplits splits = CheckpointSplitsOf(frames);
    if (RaceViewerRun* existing = find(id)) {
        // Position and rotation are left alone, so the run shows its old pose until samplePoses
        // runs again.
        existing->label = label;
        existing->frames = std::move(frames);
        existing->inputs = std::move(inputs);
        existing->checkpointSplits = std::move(splits);
        if (runtime) {
            existing->runtime = std::move(runtime);
        }
        return;
    }
    RaceViewerRun run;
    run.id = id;
    run.label = label;
    run.frames = std::move(frames);
    run.inputs = std::move(inputs);
    run.checkpointSplits = std::move(splits);
    run.runtime = std::move(runtime);
    runs_.push_back(std::move(run));
}

// Does not look for the id; with a duplicate, find would keep returning the earlier run.
// DebuggerRun appends only after find came back null.
RaceViewerRun& RaceViewerRunList::append(RaceViewerRun run)
{
    runs_.push_back(std::move(run));
    return runs_.back();
}

bool RaceViewerRunList::remove(const QString& id)
{
    const auto found = std::find_if(runs_.begin(), runs_.end(), [&](const RaceViewerRun& run) { return run.id == id; });
    if (found == runs_.end()) {
        return false;
    }
    runs_.erase(found);
    if (selectedId_ == id) {
        // The erase came first, so front() is a remaining run: removing the selected A from A, B
        // selects B.
        selectedId_ = runs_.empty() ? QString() : runs_.front().id;
    }
    return true;
}

void RaceViewerRunList::clear()
{
    runs_.clear();
    selectedId_ = QString();
}

void RaceViewerRunList::samplePoses(std::int64_t timeMs)
{
    for (RaceViewerRun& run : runs_) {
        const RunPose pose = SampleRunPose(run.frames, timeMs);
        run.position = pose.position;
        run.rotation = pose.rotation;
    }
}

QVariantList RaceViewerRunList::options() const
{
    QVariantList options;
    options.reserve(static_cast<qsizetype>(runs_.size()));
    for (const RaceViewerRun& run : runs_) {
        options.append(QVariantMap{{QStringLiteral("id"), run.id}, {QStringLiteral("name"), run.label}});
    }
    return options;
}

QVariantList RaceViewerRunList::poses() const
{
    QVariantList poses;
    poses.reserve(static_cast<qsizetype>(runs_.size()));
    // Walked by index because each entry carries its place in the list, the numbering
    // selectedIndex uses.
    for (std::size_t index = 0; index < runs_.size(); ++index) {
        const RaceViewerRun& run = runs_[index];
        poses.append(QVariantMap{
            {QStringLiteral("id"), run.id},
            {QStringLiteral("name"), run.label},
            {QStringLiteral("index"), static_cast<qlonglong>(index)},
            {QStringLiteral("position"), run.position},
            {QStringLiteral("rotation"), run.rotation},
            {QStringLiteral("selected"), run.id == selectedId_},
        });
    }
    return poses;
}

}  // namespace quenwick::viewer
