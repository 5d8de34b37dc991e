/*
 * Checks that ConvertSteeringToAnalog rewrites a list in place so that left, right and analog
 * steering become one track of Steer events. Each row gives an input and its expected fold, and
 * whole lists are compared, so order counts as well as values. The later of the digital and analog
 * inputs decides.
 */
#include "inputs/InputEvents.h"
#include "inputs/events/InputEventList.h"

#include <gtest/gtest.h>

namespace steering_to_analog_test {

using namespace quenwick;
using namespace quenwick::test;
using A = InputAction;

TEST(ConvertSteeringToAnalog, FoldsDigitalSteeringIntoOneAnalogTrack)
{
    struct Case {
        const char* name;
        InputEventList events;
        InputEventList folded;
    };
    // At equal times the digital state wins if a side is held or the analog value is small.
    // Steer(30, 655) meets a release at 30 and folds to 0, while Steer(0, 656) stays. Steer(20,
    // 500) also stays, being later than the digital state.
    const Case cases[] = {
        {"small analog at the start yields to the digital state", {Steer(0, 500)}, {Steer(0, 0)}},
        {"analog later than the digital state", {Steer(20, 500)}, {Steer(20, 500)}},
        {"large analog at the start", {Steer(0, 656)}, {Steer(0, 656)}},
        {"the dead zone ends at 655", {Steer(20, 1000), Release(A::SteerLeft, 30), Steer(30, 655)},
         {Steer(20, 1000), Steer(30, 0)}},
        {"left held wins at the same time", {Press(A::SteerLeft, 10), Steer(10, 30000)}, {Steer(10, -65536)}},
        {"a released left leaves the analog value",
         {Release(A::SteerLeft, 10), Steer(10, 30000)},
         {Steer(10, 30000)}},
        {"a released right at the same time and a small value",
         {Release(A::SteerRight, 10), Steer(10, 600)},
         {Steer(10, 0)}},
        {"left stays held through a later analog value",
         {Press(A::SteerLeft, 100), Steer(200, 1000), Release(A::SteerRight, 300)},
         {Steer(100, -65536), Steer(200, 1000), Steer(300, -65536)}},
        {"right alone", {Press(A::SteerRight, 10), Release(A::SteerRight, 50)}, {Steer(10, 65536), Steer(50, 0)}},
        {"no steering, no steer event", {Gas(10, 5)}, {Gas(10, 5)}},
        {"out-of-range analog is copied and ignored",
         {Steer(10, 70000), Press(A::Brake, 10)},
         {Steer(10, 70000), Press(A::Brake, 10)}},
        {"other events keep their order ahead of the group's steer",
         {Gas(10, 1), Press(A::SteerLeft, 10), Press(A::Brake, 10)},
         {Gas(10, 1), Press(A::Brake, 10), Steer(10, -65536)}},
        {"the last steering event of a kind in a group counts",
         {Press(A::SteerLeft, 10), Release(A::SteerLeft, 10), Steer(10, 2000), Steer(10, 3000)},
         {Steer(10, 3000)}},
        {"a switch-kind steer is not steering", {Switch(A::Steer, 10, SwitchState::Pressed)},
         {Switch(A::Steer, 10, SwitchState::Pressed)}},
        {"sorted first", {Steer(30, 1000), Press(A::SteerRight, 20)}, {Steer(20, 65536), Steer(30, 1000)}},
    };
    for (const Case& c : cases) {
        // The conversion edits its argument and the table is const, so each row works on a copy.
        InputEventList events = c.events;
        ConvertSteeringToAnalog(events);
        // A mismatch does not stop the loop, so the name has to tell which row failed.
        EXPECT_EQ(events, c.folded) << c.name;
    }
}

}  // namespace steering_to_analog_test
