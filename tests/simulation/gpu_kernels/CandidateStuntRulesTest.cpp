#include "engine/core/math/GmQuat.h"
#include "engine/race/ReplayStuntRules.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/gpu_kernels/CandidateStuntRules.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_layouts/CudaRaceStateConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace candidate_stunt_rules_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
namespace d = candidate_stunt_rules_detail;
namespace rules = replay_stunt_rules;
using gpu_kernels_test::Draw;
using gpu_kernels_test::SameBits;

// A rotation from a drawn unit quaternion, as a flight's orientations are.
GmMat3 Rotation(Draw& draw)
{
    GmQuat q{draw.Uniform(-1.0f, 1.0f), draw.Uniform(-1.0f, 1.0f), draw.Uniform(-1.0f, 1.0f), draw.Uniform(-1.0f, 1.0f)};
    q.Normalize();
    GmMat3 m;
    m.Set(q);
    return m;
}

// The rules' pieces against the race's own on drawn flights: a tick's turn,
// the turns of a rotation (huge, non-finite and negative ones among them),
// the bonus, the score and the landing's direction, bit for bit.
TEST(CandidateStuntRules, ThePiecesAreTheRacesOnDrawnValues)
{
    Draw draw{std::mt19937(31)};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<GmVec3> rotations = {{0.0f, 0.0f, 0.0f}, {inf, -inf, nan}, {1.0e30f, -1.0e30f, 7.0e6f},
                                     {4.712f, -0.786f, 6.3f}, {-4.712f, 0.785f, -6.28f}};
    for (int i = 0; i < 20000; ++i) {
        const GmMat3 previous = Rotation(draw);
        const GmMat3 current = draw.Chance(0.5) ? Rotation(draw) : previous;
        const GmVec3 turn = d::TickRotation(previous, current);
        ASSERT_TRUE(SameBits(turn, rules::TickRotation(previous, current))) << i;
        rotations.push_back(draw.Vector(40.0f));
    }
    for (const GmVec3& rotation : rotations) {
        const rules::Turns turns = d::CountTurns(rotation);
        ASSERT_EQ(turns, rules::CountTurns(rotation)) << rotation.x << " " << rotation.y << " " << rotation.z;
        EXPECT_EQ(d::StuntFigure(turns), rules::Figure(turns));
        EXPECT_EQ(d::TurnDegrees(turns), rules::Degree(turns));
        for (const u32 air : {0u, 299u, 1234u, 0xFFFFFFFFu}) {
            EXPECT_EQ(d::StuntBasePoints(turns, air), rules::BasePoints(turns, air));
        }
        for (const u32 chain : {0u, 1u, 2u, 9u, 40u}) {
            for (const bool straight : {false, true}) {
                const float bonus = d::StuntBonus(chain, straight, true, turns);
                ASSERT_TRUE(SameBits(bonus, rules::Bonus(chain, straight, true, turns)));
                EXPECT_EQ(d::StuntScore(d::StuntBasePoints(turns, 777), bonus),
                          rules::Score(rules::BasePoints(turns, 777), bonus));
            }
        }
    }
    for (const float bonus : {-1.0f, 0.0f, 1.75f, 1.0e10f, nan}) {
        EXPECT_EQ(d::StuntScore(0xFFFFFFFFu, bonus), rules::Score(0xFFFFFFFFu, bonus)) << bonus;
    }
    for (int i = 0; i < 5000; ++i) {
        GmIso4 start;
        start.Set(Rotation(draw), draw.Vector(100.0f));
        GmIso4 landing;
        landing.Set(Rotation(draw), draw.Chance(0.1) ? start.translation : draw.Vector(100.0f));
        ASSERT_TRUE(SameBits(d::LandingDirection(start, landing), rules::LandingDirection(start, landing))) << i;
    }
}

// A stunt that finds the log full still counts, and is reported; the race
// would have logged it.
TEST(CandidateStuntRules, AStuntThatFindsTheLogFullCountsAndIsReported)
{
    const auto race = std::make_unique<CudaRaceState>();
    CudaStuntState& s = race->stunts;
    s.replayStuntsEnabled = 1;
    s.replayStuntsRaceStartTimeMs = 0;
    s.stuntInProgress = 1;
    s.stuntTakeoffTick = 1000;
    s.stuntLocationHistorySize = 1;
    s.stuntLocationHistory[0].SetIdentity();
    race->stuntEvents.count = CudaStuntEventCapacity;
    ReplayStuntSimulationState landing;
    landing.tickTimeMs = 2000;
    landing.hasWheelContact = true;
    landing.vehicleLocation.SetIdentity();
    const CandidateStunts stunts{s, race->stuntEvents, race->progress};
    SetCandidateStuntRecord(stunts, landing);
    EXPECT_FALSE(UpdateCandidateStunts(stunts));
    // Ten points for a second in the air, half as much again for landing
    // straight (the car did not move).
    EXPECT_EQ(s.stuntsScore, 15u);
    EXPECT_EQ(race->stuntEvents.count, CudaStuntEventCapacity);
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
        clone.replayStuntsEnabled = c.enabled;
        clone.replayStuntScoreAtTimeLimit = c.latched;
        clone.stuntsScore = c.score;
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
