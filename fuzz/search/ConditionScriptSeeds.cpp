/*
 * Supplies hand-written condition scripts as seeds. They carry no leading tag, because the fuzzer
 * takes its whole input as the script.
 */
#include "fuzz/support/SeedCorpus.h"

#include <string>
#include <vector>

// Scripts that reach every function, operator, name form and error.
std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    // A line break inside an entry gives a script of several lines, one of them with carriage
    // returns. The names bf_target_point and limit have to match the fuzzer's table of external
    // values, or those scripts stop at an unknown name.
    const std::vector<std::string> scripts = {
        "kmh(car.speed) >= 200",
        "car.speed > 10\ncar.gear = 3",
        "CAR.SPEED > 1",
        "distance(car.pos, (10, 0, 5)) < 3\r\n\r\ntime_since(last_improvement.time) > 60",
        "deg(car.pitch) <= 30\ncar.vel.yaw * 2 - car.prev.x / 0.5e1 < 0x1p3",
        "distance(car.prev.localvel, var(bf_target_point)) < variable(\"LIMIT\")\nvar( limit ) = 7",
        "(1, 2, 3) > 0\n((car.wheels.backleft.surface + car.cps)) = iterations",
        "car.speed == 5",
        "car.speed != 5",
        "car.speed > 5 6",
        "-car.speed < 0\n0 - car.speed < 0",
        "car.position > 0",
        "distance(car.speed, car.position) < 1",
        "distance((1, 2), car.pos) < 1",
        "var(\"limit) > 1\nvar(nothing) > 1\nsqrt(4) > 1",
        "((((((((((((((((1))))))))))))))) > 0",
    };
    std::vector<fuzzseed::Seed> seeds;
    for (const std::string& script : scripts) {
        seeds.emplace_back(script.begin(), script.end());
    }
    return seeds;
}
