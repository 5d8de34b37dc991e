#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/race/VIdavuDerorOdor.h"

#include <array>
#include <cmath>
#include <vector>

namespace race_test {

// The car's orientation turned by angle about one of its own axes: 0 the
// flip (x), 1 the spin (y), 2 the roll (z).
inline GmMat3 Turned(u32 axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    GmMat3 m;
    m.SetIdentity();
    if (axis == 0) {
        m.basisY = {0.0f, c, s};
        m.basisZ = {0.0f, -s, c};
    } else if (axis == 1) {
        m.basisX = {c, 0.0f, -s};
        m.basisZ = {s, 0.0f, c};
    } else {
        m.basisX = {c, s, 0.0f};
        m.basisY = {-s, c, 0.0f};
    }
    return m;
}

// How the car meets the ground at the end of a flight.
enum class Touchdown { Wheels, Roof, Water };

// Feeds a race one stunt record per 10 ms tick, as the runtime does after
// each physics step. The car travels along the world's z at 20 m/s whatever
// its orientation, so its approach at landing is always +z.
class StuntRun {
public:
    static constexpr u32 PeriodMs = 10;

    explicit StuntRun(u32 timeLimitMs = 60000)
    {
        race.ConfigureReplayStuntsSimulation(true, timeLimitMs);
        orientation_.SetIdentity();
    }

    // The race starts on the ground at the next tick.
    void StartRace()
    {
        ReplayStuntSimulationState record = Record(true);
        record.raceStart = true;
        Feed(record);
    }
    void Ground(u32 ticks)
    {
        for (u32 i = 0; i < ticks; ++i) {
            Feed(Record(true));
        }
    }
    // Airborne for the ticks, turning by angle about the axis over them.
    void Fly(u32 ticks, u32 axis = 1, float angle = 0.0f)
    {
        const GmMat3 start = orientation_;
        for (u32 i = 1; i <= ticks; ++i) {
            orientation_ = Compose(start, Turned(axis, angle * static_cast<float>(i) / static_cast<float>(ticks)));
            Feed(Record(false));
        }
    }
    void Land(Touchdown touchdown = Touchdown::Wheels)
    {
        ReplayStuntSimulationState record = Record(touchdown != Touchdown::Roof);
        if (touchdown == Touchdown::Roof) {
            record.hasBodyContact = true;
            record.bodyContactVerticalAngle = 1.0f;
        }
        record.noGroundFrictionGuard = touchdown == Touchdown::Water;
        Feed(record);
    }
    // An input event at the next tick.
    void ChangeInput(u32 action) { lastChangeTimeMs_[action] = timeMs_ + PeriodMs; }
    // The next record also carries a finish press.
    void PressFinish() { finishPressed_ = true; }

    u32 TimeMs() const { return timeMs_; }
    // Every record fed so far, in order.
    const std::vector<ReplayStuntSimulationState>& Records() const { return records_; }

    VIdavuDerorOdor race;

private:
    static GmMat3 Compose(const GmMat3& outer, const GmMat3& inner)
    {
        GmMat3 m;
        m.basisX = Apply(outer, inner.basisX);
        m.basisY = Apply(outer, inner.basisY);
        m.basisZ = Apply(outer, inner.basisZ);
        return m;
    }
    static GmVec3 Apply(const GmMat3& m, const GmVec3& v)
    {
        return {m.basisX.x * v.x + m.basisY.x * v.y + m.basisZ.x * v.z,
                m.basisX.y * v.x + m.basisY.y * v.y + m.basisZ.y * v.z,
                m.basisX.z * v.x + m.basisY.z * v.y + m.basisZ.z * v.z};
    }

    ReplayStuntSimulationState Record(bool onWheels)
    {
        timeMs_ += PeriodMs;
        distance_ += 0.2f;
        ReplayStuntSimulationState record;
        record.tickTimeMs = timeMs_;
        record.inputQueryTimeOffsetMs = PeriodMs;
        record.vehicleLocation.rotation = orientation_;
        record.vehicleLocation.translation = {0.0f, 0.0f, distance_};
        record.forwardSpeed = 20.0f;
        record.hasWheelContact = onWheels;
        record.finishRace = finishPressed_;
        record.inputLastChangeTimeMs = lastChangeTimeMs_;
        finishPressed_ = false;
        return record;
    }
    void Feed(const ReplayStuntSimulationState& record)
    {
        records_.push_back(record);
        race.SetReplayStuntSimulationState(record);
        race.UpdateStunts();
    }

    u32 timeMs_ = 0;
    float distance_ = 0.0f;
    GmMat3 orientation_;
    std::array<u32, ReplayStuntInputActionCount> lastChangeTimeMs_{};
    bool finishPressed_ = false;
    std::vector<ReplayStuntSimulationState> records_;
};

}  // namespace race_test
