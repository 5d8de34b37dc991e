/*
 * Checks the field-by-field comparison of two state views. Starting from one base view, a list of
 * small functions each changes a single field, and the comparison must then fail whichever view
 * comes first. A field that the comparison forgot would be found only if it has an entry in this
 * list.
 */
#include "search/run/SameStateView.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace quenwick::test {
namespace same_state_view_test {

TEST(SameStateView, EveryFieldCountsAndANaNNeverMatches)
{
    StateView base;
    base.playMode = vantorel::PlayMode::Race;
    // Play mode and finish time are filled in so that the changes that reset them have something
    // to remove.
    base.finishTime = vantorel::FinishTimeEstimate{1, 2, 2};
    EXPECT_TRUE(SameStateView(base, base));
    // A change must really differ from the base: a value equal to the default would leave the
    // views the same and fail the test.
    const std::vector<std::function<void(StateView&)>> changes = {
        [](StateView& v) { v.tick = 1; },
        [](StateView& v) { v.durationMs = 7; },
        [](StateView& v) { v.car.position.y = 1.0f; },
        [](StateView& v) { v.car.rotationW = 0.5f; },
        [](StateView& v) { v.car.angularSpeed.z = std::numeric_limits<float>::quiet_NaN(); },
        [](StateView& v) { v.car.wheelContact[3] = false; },
        [](StateView& v) { v.car.wheelSurface[1] = 4; },
        [](StateView& v) { v.steering = -0.5f; },
        [](StateView& v) { v.raceCompleted = true; },
        [](StateView& v) { v.finishTimeMs = 0; },
        [](StateView& v) { v.finishTime.reset(); },
        [](StateView& v) { v.finishTime->estimatedNs = 3; },
        [](StateView& v) { v.playMode.reset(); },
        [](StateView& v) { v.stuntsScore = 0; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        StateView changed = base;
        changes[i](changed);
        EXPECT_FALSE(SameStateView(changed, base)) << i;
        EXPECT_FALSE(SameStateView(base, changed)) << i;
    }
    // Numbers, not bits: zero matches negative zero.
    StateView negative = base;
    // The two zeros have different bits but compare equal as floats, so a comparison of raw memory
    // would fail here.
    negative.car.force.x = -0.0f;
    EXPECT_TRUE(SameStateView(negative, base));
}

}  // namespace same_state_view_test
}  // namespace quenwick::test
