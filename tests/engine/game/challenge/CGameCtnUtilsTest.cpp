/*
 * Checks the direction and neighbour arithmetic with small tables of inputs and expected results.
 * Directions behave as numbers modulo four, and coordinates are unsigned, so a step below zero
 * wraps round instead of failing.
 */
#include "engine/game/challenge/CGameCtnUtils.h"

#include <gtest/gtest.h>

namespace c_game_ctn_utils_test {

constexpr ECardinalDir N = ECardinalDir::North;
constexpr ECardinalDir W = ECardinalDir::West;
constexpr ECardinalDir S = ECardinalDir::South;
constexpr ECardinalDir E = ECardinalDir::East;

TEST(CGameCtnUtils, SubDirsIsTheDifferenceModuloFour)
{
    struct Case {
        ECardinalDir a, b, expected;
    };
    // Taking north, west, south and east as 0 to 3, N - W is -1, which wraps to 3, east. Swapping
    // the operands gives the opposite turn, so S - E is east while E - S is west.
    const Case cases[] = {{N, N, N}, {W, N, W}, {N, W, E}, {N, E, W}, {S, E, E}, {E, S, W}, {N, S, S}};
    for (const Case& c : cases) {
        EXPECT_EQ(CGameCtnUtils::SubDirs(c.a, c.b), c.expected)
            << static_cast<u32>(c.a) << " - " << static_cast<u32>(c.b);
    }
}

TEST(CGameCtnUtils, OpposedDirections)
{
    EXPECT_EQ(CGameCtnUtils::GetOpposedDir(N), S);
    EXPECT_EQ(CGameCtnUtils::GetOpposedDir(W), E);
    EXPECT_EQ(CGameCtnUtils::GetOpposedDir(S), N);
    EXPECT_EQ(CGameCtnUtils::GetOpposedDir(E), W);
}

TEST(CGameCtnUtils, NeighbourCoordinatesWrapInUnsignedArithmetic)
{
    struct Case {
        GmNat3 from;
        ECardinalDir direction;
        GmNat3 expected;
    };
    // North adds 1 to z and west takes 1 from x; y stays put. The last four rows cross the
    // unsigned limits.
    const Case cases[] = {
        {{5, 1, 5}, N, {5, 1, 6}},
        {{5, 1, 5}, W, {4, 1, 5}},
        {{5, 1, 5}, S, {5, 1, 4}},
        {{5, 1, 5}, E, {6, 1, 5}},
        {{0, 0, 0}, W, {0xFFFFFFFFu, 0, 0}},
        {{0, 0, 0}, S, {0, 0, 0xFFFFFFFFu}},
        {{0xFFFFFFFFu, 0, 0xFFFFFFFFu}, E, {0, 0, 0xFFFFFFFFu}},
        {{0xFFFFFFFFu, 0, 0xFFFFFFFFu}, N, {0xFFFFFFFFu, 0, 0}},
    };
    for (const Case& c : cases) {
        const GmNat3 got = CGameCtnUtils::GetNeighbourCoord(c.from, c.direction);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.z, c.expected.z);
    }
}

}  // namespace c_game_ctn_utils_test
