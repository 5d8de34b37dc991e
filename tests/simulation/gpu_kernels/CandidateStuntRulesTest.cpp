#include "engine/race/ReplayStuntRules.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/gpu_kernels/CandidateStuntRules.h"
#include "simulation/gpu_layouts/CudaRaceStateConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace candidate_stunt_rules_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
namespace rules = replay_stunt_rules;
using vantorel::BitCast;

GmMat3 AboutY(float angle)
{
    GmMat3 m;
    m.SetIdentity();
    m.basisX = {std::cos(angle), 0.0f, -std::sin(angle)};
    m.basisZ = {std::sin(angle), 0.0f, std::cos(angle)};
    return m;
}

// A half spin flown over 60 ticks and landed straight, through the
// kernels' entry points: the accumulated turn, the landing's direction and
// the stunt, pinned bit for bit, since the device must give these bits.
TEST(CandidateStuntRules, AFlownHalfSpinScoresPinnedBits)
{
    const auto race = std::make_unique<CudaRaceState>();
    CudaStuntState& s = race->stunts;
    s.replayStuntsEnabled = true;
    const CandidateStunts stunts{s, race->stuntEvents, race->progress};
    ReplayStuntSimulationState record;
    record.hasWheelContact = true;
    record.vehicleLocation.SetIdentity();
    record.raceStart = true;
    const auto tick = [&](u32 timeMs, const GmMat3& rotation, bool wheels, float z) {
        record.tickTimeMs = timeMs;
        record.vehicleLocation.rotation = rotation;
        record.vehicleLocation.translation = {0.0f, 0.0f, z};
        record.hasWheelContact = wheels;
        SetCandidateStuntRecord(stunts, record);
        record.raceStart = false;
        return UpdateCandidateStunts(stunts);
    };
    u32 t = 0;
    float z = 0.0f;
    for (; t < 100; t += 10, z += 0.2f) {
        ASSERT_TRUE(tick(t, AboutY(0.0f), true, z));
    }
    for (u32 i = 1; i <= 60; ++i, t += 10, z += 0.2f) {
        ASSERT_TRUE(tick(t, AboutY(3.14159f * static_cast<float>(i) / 60.0f), false, z));
        if (i == 60) {
            // One bit short of the 3.14159 turned: the ticks' roundings.
            EXPECT_EQ(BitCast<u32>(s.stuntRotation.y), 0x40490FCFu) << s.stuntRotation.y;
            EXPECT_EQ(BitCast<u32>(s.stuntRotation.x), 0x00000000u) << s.stuntRotation.x;
        }
    }
    ASSERT_TRUE(tick(t, AboutY(3.14159f), true, z));
    // Backwards along its travel.
    EXPECT_EQ(BitCast<u32>(s.stuntLandingDirection), 0xBF800000u) << s.stuntLandingDirection;
    ASSERT_EQ(race->stuntEvents.count, 1u);
    const ReplayStuntEvent& event = race->stuntEvents.values[0];
    EXPECT_EQ(event.figure, rules::ReplayStuntFigure_SpinPositive);
    EXPECT_EQ(event.degree, 180u);
    EXPECT_TRUE(event.straightLanding);
    EXPECT_TRUE(event.reverseLanding);
    EXPECT_TRUE(event.masterJump);
    // 6 points for 600 ms in the air and 10 for the half spin, times 1 +
    // 0.5 for the straight landing + 1 for the master jump.
    EXPECT_EQ(event.score, 40u);
    EXPECT_EQ(s.stuntsScore, event.score);
    EXPECT_EQ(s.stuntFigureScores[rules::ReplayStuntFigure_SpinPositive], event.score);
}

// A stunt that finds the log full still counts, and is reported; the race
// would have logged it. A log that keeps only the number of the stunts (a
// search candidate's) fills up at the same stunt and logs the same score.
TEST(CandidateStuntRules, AStuntThatFindsTheLogFullCountsAndIsReported)
{
    for (const bool countOnly : {false, true}) {
        for (const u32 logged : {CudaStuntEventCapacity - 1, CudaStuntEventCapacity}) {
            SCOPED_TRACE(std::string(countOnly ? "count only, " : "full log, ") + std::to_string(logged));
            const auto race = std::make_unique<CudaRaceState>();
            CudaStuntState& s = race->stunts;
            s.replayStuntsEnabled = true;
            s.replayStuntsRaceStartTimeMs = 0;
            s.stuntInProgress = true;
            s.stuntTakeoffTick = 1000;
            s.stuntLocationHistorySize = 1;
            s.stuntLocationHistory[0].SetIdentity();
            race->stuntEvents.count = logged;
            ReplayStuntSimulationState landing;
            landing.tickTimeMs = 2000;
            landing.hasWheelContact = true;
            landing.vehicleLocation.SetIdentity();
            u32 count = logged;
            const CandidateStunts stunts = countOnly ? CandidateStunts{s, count, nullptr, race->progress}
                                                     : CandidateStunts{s, race->stuntEvents, race->progress};
            SetCandidateStuntRecord(stunts, landing);
            EXPECT_EQ(UpdateCandidateStunts(stunts), logged < CudaStuntEventCapacity);
            // Ten points for a second in the air, half as much again for
            // landing straight (the car did not move).
            EXPECT_EQ(s.stuntsScore, 15u);
            EXPECT_EQ(stunts.loggedCount, CudaStuntEventCapacity);
            const ReplayStuntEvent& last = race->stuntEvents.values[CudaStuntEventCapacity - 1];
            EXPECT_EQ(last.score, countOnly || logged == CudaStuntEventCapacity ? 0u : 15u);
        }
    }
}

// The time-limit penalty from the score latched at the limit, or the
// current one, a point per whole 100 ms, never below zero; nothing on a
// race without stunts. As the race applies it.
TEST(CandidateStuntRules, TheTimePenaltyIsTheRaces)
{
    struct Case {
        bool enabled;
        std::optional<u32> latched;
        u32 score;
        u32 overtimeMs;
    };
    const Case cases[] = {
        {true, std::nullopt, 500, 1999}, {true, 300u, 500, 1000}, {true, 20u, 500, 5000},
        {false, std::nullopt, 500, 1000}, {true, std::nullopt, 0, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        VIdavuDerorOdor::RuntimeClone clone;
        clone.stunts.replayStuntsEnabled = c.enabled;
        clone.stunts.stuntScoreAtTimeLimit = {c.latched.has_value(), {}, c.latched.value_or(0)};
        clone.stunts.stuntsScore = c.score;
        VIdavuDerorOdor reference;
        ASSERT_TRUE(reference.PrepareRuntimeCloneRestore(clone));
        reference.RestoreRuntimeClone(clone);
        reference.ApplyReplayStuntTimePenalty(c.overtimeMs);

        const auto race = std::make_unique<CudaRaceState>();
        ASSERT_EQ(EncodeCudaRaceParts(clone, *race, race->stunts, race->stuntEvents), CudaStateConversionResult::Success);
        ApplyCandidateStuntTimePenalty({race->stunts, race->stuntEvents, race->progress}, c.overtimeMs);
        EXPECT_EQ(race->stunts.stuntsScore, reference.StuntsScore()) << c.score << " " << c.overtimeMs;
    }
}

}  // namespace candidate_stunt_rules_test
