#pragma once

#include "viewer/manual/ManualDriveInputs.h"

#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

namespace quenwick::viewer {

// The keys held in a manual drive and, when the drive took over a run, that
// run, its inputs and when each channel was first taken. A value: a change
// the simulation refuses is undone by restoring a copy.
struct ManualDriveTakeover {
    enum Key : std::size_t { Left, Right, Accelerate, Brake, KeyCount };

    std::array<bool, KeyCount> held{};
    bool active = false;
    vantorel::experimental::PhysicsSandboxInputEvents baseInputs;
    QString sourceRunId;
    std::optional<std::int32_t> steeringTimeMs;
    std::optional<std::int32_t> longitudinalTimeMs;

    // True when a key was held.
    bool releaseKeys();
    // Forgets the run taken over; true when a takeover was marked.
    bool clear();
    // A channel counts as taken over only while the takeover is active.
    bool steeringTakenOver() const { return active && steeringTimeMs.has_value(); }
    bool longitudinalTakenOver() const { return active && longitudinalTimeMs.has_value(); }
    std::optional<std::int32_t>& takenAt(ManualDriveChannel channel)
    {
        return channel == ManualDriveChannel::Steering ? steeringTimeMs : longitudinalTimeMs;
    }
};

}  // namespace quenwick::viewer
