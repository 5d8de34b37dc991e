/*
 * Turns the debugger's loosely typed state map into a viewer frame and the session's horizon. The
 * pose lists are checked for length before anything indexes them, and a bad one refuses the whole
 * state. The other values are read leniently and never cause a refusal.
 */
#include "viewer/runs/DebuggerStateFrame.h"

#include <QtCore/QVariantList>

namespace quenwick::viewer {

namespace debugger_state_frame_detail {

// Indexes without checking, so callers must have made sure of three values.
QVector3D VectorOf(const QVariantList& values)
{
    return {values[0].toFloat(), values[1].toFloat(), values[2].toFloat()};
}

}  // namespace debugger_state_frame_detail

std::optional<DebuggerStateFrame> FrameFromDebuggerState(const QVariantMap& state)
{
    using debugger_state_frame_detail::VectorOf;
    const QVariantList position = state.value(QStringLiteral("position")).toList();
    const QVariantList rotation = state.value(QStringLiteral("rotation")).toList();
    const QVariantList linearSpeed = state.value(QStringLiteral("linearSpeed")).toList();
    // A missing key reads as an empty list, so it is refused here too.
    if (position.size() != 3 || rotation.size() != 4) {
        return std::nullopt;
    }

    // The fields the debugger does not report keep the frame's defaults: no
    // turbo, no fire, every wheel on the ground, the support pointing up.
    DebuggerStateFrame result;
    RaceViewerFrame& frame = result.frame;
    frame.timeMs = state.value(QStringLiteral("timeMs")).toLongLong();
    frame.position = VectorOf(position);
    // The list holds the scalar last, the order NormalisedRotation takes.
    frame.rotation = NormalisedRotation(rotation[0].toFloat(), rotation[1].toFloat(), rotation[2].toFloat(),
                                        rotation[3].toFloat());
    // Speed is optional: a list of any other length gives a zero vector and the pose is still
    // used.
    frame.linearSpeed = linearSpeed.size() == 3 ? VectorOf(linearSpeed) : QVector3D();
    frame.accelerate = state.value(QStringLiteral("accelerate")).toFloat();
    frame.brake = state.value(QStringLiteral("brake")).toFloat();
    frame.steering = state.value(QStringLiteral("steering")).toFloat();
    frame.checkpointsCollected = state.value(QStringLiteral("checkpointsCollected")).toUInt();
    frame.checkpointsTotal = state.value(QStringLiteral("checkpointsTotal")).toUInt();
    frame.completedLaps = state.value(QStringLiteral("completedLaps")).toUInt();
    // Assigned even when the key is missing, which gives 0 and not the frame's default of 1.
    frame.totalLaps = state.value(QStringLiteral("totalLaps")).toUInt();
    frame.raceCompleted = state.value(QStringLiteral("raceCompleted")).toBool();
    // Looked up with constFind because value() would turn a missing key into a finish time of 0.
    const auto finish = state.constFind(QStringLiteral("finishTimeMs"));
    if (finish != state.constEnd()) {
        frame.finishTimeMs = finish->toUInt();
    }
    result.horizonMs = state.value(QStringLiteral("horizonMs")).toLongLong();
    return result;
}

}  // namespace quenwick::viewer
