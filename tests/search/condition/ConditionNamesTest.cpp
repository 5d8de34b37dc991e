/*
 * Checks which names the condition script compiler accepts and what each one turns into. Each test
 * wraps a name in a one-line script, compiles it, and compares either the first instruction or the
 * whole error text with the expected one. Scalar names go through ScalarLoadOf as the left side of
 * a comparison, while vector names need distance() around them because they can't be compared
 * directly in these scripts.
 */
#include "search/condition/CompileConditionScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace condition_names_test {

using namespace quenwick;
using V = CudaSearchConditionValue;

// The first instruction of "<name> > 0".
std::optional<ConditionInstruction> ScalarLoadOf(const std::string& name)
{
    // The name stands left of the comparison, so its load is expected ahead of the constant 0 and
    // of the comparison itself.
    const ConditionScriptCompilation compiled = CompileConditionScript(name + " > 0", {});
    // An empty optional never equals an instruction, so a name that stops compiling shows up as a
    // failed EXPECT_EQ with that name, not as a dereference of an empty condition.
    if (!compiled.condition) {
        return std::nullopt;
    }
    return compiled.condition->instructions.front();
}

TEST(ConditionNames, ScalarVariables)
{
    struct Case {
        std::string name;
        V value;
    };
    // Several spellings may share one value, as "car.is", "car.is_sliding" and "car.sliding" do.
    // Wheels are numbered front left 0, front right 1, back left 2, back right 3. The last row
    // shows that letter case is ignored.
    const Case cases[] = {
        {"car.speed", V::Speed},
        {"car.prev.speed", V::PreviousSpeed},
        {"car.localspeed", V::LocalSpeed},
        {"car.prev.localspeed", V::PreviousLocalSpeed},
        {"car.yaw", V::Yaw},
        {"car.rotation.yaw", V::Yaw},
        {"car.pitch", V::Pitch},
        {"car.rotation.pitch", V::Pitch},
        {"car.roll", V::Roll},
        {"car.rotation.roll", V::Roll},
        {"car.prev.yaw", V::PreviousYaw},
        {"car.prev.rotation.yaw", V::PreviousYaw},
        {"car.prev.pitch", V::PreviousPitch},
        {"car.prev.rotation.pitch", V::PreviousPitch},
        {"car.prev.roll", V::PreviousRoll},
        {"car.prev.rotation.roll", V::PreviousRoll},
        {"car.freewheel", V::FreeWheeling},
        {"car.lateralcontact", V::LateralContact},
        {"car.sliding", V::Sliding},
        {"car.is_sliding", V::Sliding},
        {"car.is", V::Sliding},
        {"car.gear", V::Gear},
        {"car.rpm", V::Rpm},
        {"car.turning_rate", V::TurningRate},
        {"car.tr", V::TurningRate},
        {"car.turbo_type", V::TurboType},
        {"car.tt", V::TurboType},
        {"car.turbo_boost_factor", V::TurboBoostFactor},
        {"car.tbf", V::TurboBoostFactor},
        {"car.cps", V::CheckpointCount},
        {"iterations", V::Iterations},
        {"last_improvement.time", V::LastImprovementTime},
        {"last_restart.time", V::LastRestartTime},
        {"car.wheels.frontleft.groundcontact", V::WheelGroundContact0},
        {"car.wheels.backright.groundcontact", V::WheelGroundContact3},
        {"car.wheels.frontright.is_sliding", V::WheelSliding1},
        {"car.wheels.backleft.is", V::WheelSliding2},
        {"car.wheels.backleft.surface", V::WheelSurface2},
        {"Car.Wheels.BackRight.Surface", V::WheelSurface3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScalarLoadOf(c.name), ConditionScalarLoad(c.value)) << c.name;
    }
}

TEST(ConditionNames, ComponentNames)
{
    // The angular value is empty for a prefix that is tested with x, y and z only.
    struct Prefix {
        std::string name;
        V linear;
        std::optional<V> angular;
    };
    // "car" and "car.prev" mean the position only when a component follows; RefusesNearMisses
    // checks that neither works alone as a vector.
    const Prefix prefixes[] = {
        {"car", V::Position, std::nullopt},
        {"car.position", V::Position, std::nullopt},
        {"car.prev", V::PreviousPosition, std::nullopt},
        {"car.prev.position", V::PreviousPosition, std::nullopt},
        {"car.vel", V::Velocity, V::AngularVelocity},
        {"car.velocity", V::Velocity, V::AngularVelocity},
        {"car.prev.vel", V::PreviousVelocity, V::PreviousAngularVelocity},
        {"car.prev.velocity", V::PreviousVelocity, V::PreviousAngularVelocity},
        {"car.localvel", V::LocalVelocity, std::nullopt},
        {"car.localvelocity", V::LocalVelocity, std::nullopt},
        {"car.prev.localvel", V::PreviousLocalVelocity, std::nullopt},
        {"car.prev.localvelocity", V::PreviousLocalVelocity, std::nullopt},
    };
    // The position in these arrays fixes the component number, so the order matters: pitch, yaw
    // and roll are components 1, 2 and 3.
    const std::string linear[] = {"x", "y", "z"};
    const std::string angular[] = {"pitch", "yaw", "roll"};
    for (const Prefix& prefix : prefixes) {
        for (int i = 0; i < 3; ++i) {
            // Components count from 1, so "car.prev.z" has i = 2 and must load PreviousPosition
            // with component 3.
            EXPECT_EQ(ScalarLoadOf(prefix.name + "." + linear[i]), ConditionScalarLoad(prefix.linear, i + 1))
                << prefix.name;
            if (prefix.angular) {
                EXPECT_EQ(ScalarLoadOf(prefix.name + "." + angular[i]), ConditionScalarLoad(*prefix.angular, i + 1))
                    << prefix.name;
                }
        }
    }
}

TEST(ConditionNames, VectorOperands)
{
    struct Case {
        std::string name;
        V value;
    };
    const Case cases[] = {
        {"car.pos", V::Position},
        {"car.position", V::Position},
        {"car.prev.pos", V::PreviousPosition},
        {"car.prev.position", V::PreviousPosition},
        {"car.vel", V::Velocity},
        {"car.velocity", V::Velocity},
        {"car.prev.vel", V::PreviousVelocity},
        {"car.prev.velocity", V::PreviousVelocity},
        {"car.localvel", V::LocalVelocity},
        {"CAR.LocalVelocity", V::LocalVelocity},
        {"car.prev.localvel", V::PreviousLocalVelocity},
        {"car.prev.localvelocity", V::PreviousLocalVelocity},
    };
    for (const Case& c : cases) {
        // As the first argument of distance, the vector under test is loaded before the zero
        // vector and so is the front instruction.
        const ConditionScriptCompilation compiled = CompileConditionScript("distance(" + c.name + ", (0,0,0)) > 0", {});
        ASSERT_TRUE(compiled.condition) << c.name << ": " << compiled.error.value_or("");
        EXPECT_EQ(compiled.condition->instructions.front(), ConditionVectorLoad(c.value)) << c.name;
    }
}

TEST(ConditionNames, RefusesNearMisses)
{
    // Most entries differ from a valid name in one part: "car.pos.x" uses the short form that
    // works only as a whole vector, and "car.speed.x" asks a scalar for a component.
    const std::string scalars[] = {"car.pos.x",    "car.prev.localvel.yaw", "car.position.pitch", "car.vel.w",
                                   "car.speed.x",  "car.wheels.middle.is",  "car.wheels.frontleft", "car.wheels.",
                                   "car.prev.rpm", "iterations.x",          "time"};
    for (const std::string& name : scalars) {
        // The error quotes the whole name, and the column is 1 because the name opens the line.
        EXPECT_EQ(CompileConditionScript(name + " > 0", {}).error,
                  "Condition line 1: unknown condition variable '" + name + "' at column 1");
    }
    // Here the column points just behind the name. "distance(" fills columns 1 to 9, so "car"
    // fills 10 to 12 and the error names column 10 + 3 = 13.
    for (const std::string name : {"car", "car.prev", "car.speed", "car.angularvel"}) {
        EXPECT_EQ(CompileConditionScript("distance(" + std::string(name) + ",car.pos) > 0", {}).error,
                  "Condition line 1: unknown vector variable '" + std::string(name) + "' at column " +
                      std::to_string(10 + std::string(name).size()));
    }
}

}  // namespace condition_names_test
