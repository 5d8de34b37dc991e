/*
 * Drops a ball onto a mesh for a fixed number of ticks and keeps a state hash and a height per
 * tick. One test reads the heights for plausible motion; the other compares the hashes between
 * runs and threads, so any differing bit in the hashed state shows at its tick.
 */
#include "support/physics/SphereDropScene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <thread>
#include <vector>

namespace sphere_drop_test {

using physicstest::SphereDropScene;

constexpr int Ticks = 200;

// FNV-1a over the encodings of the ball's current state.
class StateHash {
public:
    void Add(float value)
    {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        // Takes the bytes from the lowest up by shifting, so the hash does not depend on the
        // machine's byte order.
        for (int shift = 0; shift < 32; shift += 8) {
            hash_ = (hash_ ^ ((bits >> shift) & 0xFFu)) * 0x100000001B3ull;
        }
    }
    void Add(const GmVec3& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// The order of the fields is part of the hash.
std::uint64_t HashOf(const CHmsDyna::CHmsStateDyna& state)
{
    StateHash hash;
    hash.Add(state.rotationQuat.w);
    hash.Add(state.rotationQuat.x);
    hash.Add(state.rotationQuat.y);
    hash.Add(state.rotationQuat.z);
    hash.Add(state.rotation.basisX);
    hash.Add(state.rotation.basisY);
    hash.Add(state.rotation.basisZ);
    hash.Add(state.position);
    hash.Add(state.linearSpeed);
    hash.Add(state.angularSpeed);
    return hash.Value();
}

struct DropRun {
    std::vector<std::uint64_t> hashes;
    std::vector<float> heights;
};

// Builds a new scene on each call, so no ball state carries over between runs.
DropRun DropTheBall()
{
    SphereDropScene scene;
    DropRun run;
    for (int tick = 0; tick < Ticks; ++tick) {
        scene.Step();
        const CHmsDyna::CHmsStateDyna& state = scene.Ball().dyna.CurrentState();
        run.hashes.push_back(HashOf(state));
        run.heights.push_back(state.position.y);
    }
    return run;
}

TEST(SphereDrop, TheBallLandsBouncesAndRollsOnTheMesh)
{
    const DropRun run = DropTheBall();
    // The ground lies between 0 and 0.64 under the ball's path.
    float lowest = run.heights.front();
    int bounces = 0;
    for (std::size_t t = 1; t + 1 < run.heights.size(); ++t) {
        lowest = std::min(lowest, run.heights[t]);
        // A bounce is a height strictly below both neighbours, so a ball resting at one height
        // adds none.
        if (run.heights[t] < run.heights[t - 1] && run.heights[t] < run.heights[t + 1]) {
            ++bounces;
        }
    }
    EXPECT_GT(lowest, SphereDropScene::BallRadius - 0.1f) << "it never sinks through the ground";
    EXPECT_GE(bounces, 1);
    EXPECT_LT(run.heights.back(), 1.5f);
}

TEST(SphereDrop, TheSameTicksGiveTheSameStatesEveryRunAndOnAnyThread)
{
    const DropRun first = DropTheBall();
    const DropRun second = DropTheBall();
    EXPECT_EQ(first.hashes, second.hashes);

    DropRun onThreadA;
    DropRun onThreadB;
    std::thread a([&] { onThreadA = DropTheBall(); });
    std::thread b([&] { onThreadB = DropTheBall(); });
    // Both threads must be joined before their results are read.
    a.join();
    b.join();
    EXPECT_EQ(onThreadA.hashes, first.hashes);
    EXPECT_EQ(onThreadB.hashes, first.hashes);
}

}  // namespace sphere_drop_test
