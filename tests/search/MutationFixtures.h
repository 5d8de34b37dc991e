#pragma once

#include "inputs/InputEvents.h"

#include <cstdint>

namespace quenwick::test {

// A canonical drive of seven seconds: throttle from the start, steering
// every 50 ms, a brake tap now and then, gas and a digital left turn.
inline InputEventList RichDrive()
{
    InputEventList events{Press(InputAction::Accelerate, 0)};
    for (std::int32_t time = 50; time <= 7000; time += 50) {
        events.push_back(Steer(time, ((time / 50) % 7 - 3) * 9000));
        if (time % 700 == 0) {
            events.push_back(Press(InputAction::Brake, time));
        }
        if (time % 700 == 100) {
            events.push_back(Release(InputAction::Brake, time));
        }
        if (time % 1100 == 0) {
            events.push_back(Gas(time, 40000));
        }
        if (time == 2500) {
            events.push_back(Press(InputAction::SteerLeft, time));
        }
        if (time == 2600) {
            events.push_back(Release(InputAction::Accelerate, time));
        }
    }
    return events;
}

}  // namespace quenwick::test
