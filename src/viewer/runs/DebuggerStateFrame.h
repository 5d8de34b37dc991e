#pragma once

#include "viewer/runs/RaceViewerFrame.h"

#include <QtCore/QVariantMap>

#include <cstdint>
#include <optional>

namespace quenwick::viewer {

// One car state the reference debugger read, as a frame of the run "debug".
struct DebuggerStateFrame {
    RaceViewerFrame frame;
    // The length of the session's timeline; 0 when the state names none.
    std::int64_t horizonMs = 0;
};

// Empty when the state holds no usable pose (a position of other than three
// values or a rotation of other than four). Values that do not convert read
// as zero, and a missing finish time stays absent.
std::optional<DebuggerStateFrame> FrameFromDebuggerState(const QVariantMap& state);

}  // namespace quenwick::viewer
