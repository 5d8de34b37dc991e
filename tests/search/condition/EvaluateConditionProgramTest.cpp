/*
 * Checks how a condition program is evaluated against a previous state, a current state and a
 * search context. Evaluates runs hand-built instructions, which can also be malformed, and Holds
 * compiles a script first, so it covers compiler and evaluator together. Both helpers take the
 * current state before the previous one, but EvaluateConditionProgram wants the previous one
 * first, and the helpers do the swap. The tests go from loading values through angles and
 * arithmetic to NaN and programs that must come out false.
 */
#include "search/condition/CompileConditionScript.h"
#include "search/condition/EvaluateConditionProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace evaluate_condition_program_test {

using namespace quenwick;
using vantorel::experimental::PhysicsSandboxStateView;
using Op = CudaSearchConditionOpcode;
using V = CudaSearchConditionValue;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Programs are written in postfix order: operands are pushed first and the operation follows, as
// in C(1), C(2), O(Op::Add).
ConditionInstruction O(Op opcode) { return ConditionOperation(opcode); }
ConditionInstruction C(double x) { return ConditionConstant(x); }

bool Evaluates(std::vector<ConditionInstruction> instructions, const PhysicsSandboxStateView& current = {},
         const PhysicsSandboxStateView& previous = {}, const ConditionEvaluationContext& context = {})
{
    return EvaluateConditionProgram(ConditionProgram{std::move(instructions)}, previous, current, context);
}

bool Holds(const std::string& script, const PhysicsSandboxStateView& current = {},
           const PhysicsSandboxStateView& previous = {}, const ConditionEvaluationContext& context = {})
{
    // A script that doesn't compile records a failure here as well as returning false, so an
    // EXPECT_FALSE around Holds can't pass just because of a typing error in the script.
    const ConditionScriptCompilation compiled = CompileConditionScript(script, {});
    EXPECT_TRUE(compiled.condition) << script << ": " << compiled.error.value_or("");
    return compiled.condition && EvaluateConditionProgram(*compiled.condition, previous, current, context);
}

PhysicsSandboxStateView Moving(float x, float y = 0.0f, float z = 0.0f)
{
    PhysicsSandboxStateView view;
    view.car.linearSpeed = {x, y, z};
    return view;
}

TEST(EvaluateConditionProgram, ComparesKilometersPerHour)
{
    // The factor is 3.6: 55.6 m/s is 200.16 km/h and passes, while 55.5 m/s is 199.8 km/h and does
    // not.
    EXPECT_TRUE(Holds("kmh(car.speed) >= 200", Moving(55.6f)));
    EXPECT_FALSE(Holds("kmh(car.speed) >= 200", Moving(55.5f)));
    // Speed is the length of the velocity, so 3 and -4 give 5 and the sign plays no part.
    EXPECT_TRUE(Holds("car.speed = 5", Moving(3.0f, 0.0f, -4.0f)));
}

TEST(EvaluateConditionProgram, ReadsEveryStateValue)
{
    // The two states hold different numbers for every vector, so a load that reads the wrong state
    // gives a wrong result.
    PhysicsSandboxStateView previous;
    previous.car.position = {-1.0f, -2.0f, -3.0f};
    previous.car.linearSpeed = {0.0f, 6.0f, 8.0f};
    previous.car.localSpeed = {0.0f, 0.0f, 2.0f};
    previous.car.angularSpeed = {0.25f, 0.5f, 0.75f};
    // Equal z and w parts make a quarter turn about z, which gives the previous state a yaw of
    // about 1.5708 while the current one keeps 0.
    previous.car.rotationZ = 0.70710677f;
    previous.car.rotationW = 0.70710677f;

    PhysicsSandboxStateView current;
    current.car.position = {1.0f, 2.0f, 3.0f};
    current.car.linearSpeed = {3.0f, 0.0f, 4.0f};
    current.car.localSpeed = {0.0f, 1.5f, 0.0f};
    current.car.angularSpeed = {0.5f, 1.0f, 1.5f};
    current.car.freeWheeling = true;
    current.car.lateralContact = true;
    current.car.sliding = true;
    current.car.gear = -1;
    current.car.rpm = 6500.5f;
    current.car.turningRate = -0.25f;
    current.car.turboType = 3;
    current.car.turboBoostFactor = 1.5f;
    // One wheel differs from the other three in contact and in sliding, so a wrong wheel index is
    // noticed.
    current.car.wheelContact = {true, true, false, true};
    current.car.wheelSliding = {false, true, false, false};
    // 65535 is the largest unsigned 16-bit number; read as a signed one it would come out as -1.
    current.car.wheelSurface = {1, 2, 65535, 4};
    current.checkpointsCollected = 4;

    // The fields are iterations, last improvement time, last restart time and current time, as the
    // cases below read them. The iteration count doesn't fit in 32 bits but is still exact as a
    // double.
    const ConditionEvaluationContext context{12345678901234ULL, 100.5, 50.25, 200.75};

    struct Case {
        ConditionInstruction load;
        double expected;
    };
    const Case cases[] = {
        {ConditionScalarLoad(V::Position, 2), 2.0},
        {ConditionScalarLoad(V::PreviousPosition, 3), -3.0},
        {ConditionScalarLoad(V::Velocity, 3), 4.0},
        {ConditionScalarLoad(V::PreviousVelocity, 2), 6.0},
        {ConditionScalarLoad(V::LocalVelocity, 2), 1.5},
        {ConditionScalarLoad(V::PreviousLocalVelocity, 3), 2.0},
        {ConditionScalarLoad(V::AngularVelocity, 1), 0.5},
        {ConditionScalarLoad(V::PreviousAngularVelocity, 3), 0.75},
        // The component is x truncated toward zero; others read 0.
        {ConditionScalarLoad(V::Position, 2.9), 2.0},
        {ConditionScalarLoad(V::Position, 0.0), 0.0},
        {ConditionScalarLoad(V::Position, 4.0), 0.0},
        {ConditionScalarLoad(V::Position, -0.5), 0.0},
        {ConditionScalarLoad(V::Position, kNaN), 0.0},
        {ConditionScalarLoad(V::Yaw), 0.0},
        {ConditionScalarLoad(V::Speed), 5.0},
        {ConditionScalarLoad(V::PreviousSpeed), 10.0},
        {ConditionScalarLoad(V::LocalSpeed), 1.5},
        {ConditionScalarLoad(V::PreviousLocalSpeed), 2.0},
        {ConditionScalarLoad(V::FreeWheeling), 1.0},
        {ConditionScalarLoad(V::LateralContact), 1.0},
        {ConditionScalarLoad(V::Sliding), 1.0},
        {ConditionScalarLoad(V::Gear), -1.0},
        {ConditionScalarLoad(V::Rpm), 6500.5},
        {ConditionScalarLoad(V::TurningRate), -0.25},
        {ConditionScalarLoad(V::TurboType), 3.0},
        {ConditionScalarLoad(V::TurboBoostFactor), 1.5},
        {ConditionScalarLoad(V::WheelGroundContact1), 1.0},
        {ConditionScalarLoad(V::WheelGroundContact2), 0.0},
        {ConditionScalarLoad(V::WheelSliding0), 0.0},
        {ConditionScalarLoad(V::WheelSliding1), 1.0},
        {ConditionScalarLoad(V::WheelSurface2), 65535.0},
        {ConditionScalarLoad(V::WheelSurface3), 4.0},
        {ConditionScalarLoad(V::Iterations), 12345678901234.0},
        {ConditionScalarLoad(V::LastImprovementTime), 100.5},
        {ConditionScalarLoad(V::LastRestartTime), 50.25},
        {ConditionScalarLoad(V::CurrentTime), 200.75},
        {ConditionScalarLoad(V::CheckpointCount), 4.0},
        {ConditionInstruction{2, 43, 0.0, 0.0, 0.0}, 0.0},
        // A vector load of a scalar value pushes the scalar.
        {ConditionVectorLoad(V::Gear), -1.0},
        // A vector takes part through its first component.
        {ConditionVectorLoad(V::PreviousPosition), -1.0},
    };
    for (const Case& c : cases) {
        // Each case becomes the program load, constant, Equal. The comparison is exact, which
        // works because the chosen numbers, such as 6500.5 and -0.25, have no rounding error as
        // float or double.
        EXPECT_TRUE(Evaluates({c.load, C(c.expected), O(Op::Equal)}, current, previous, context))
            << "value " << c.load.value << " component " << c.load.x;
    }
    // The lines of a script must all hold. The yaw gets a range because its quaternion is rounded
    // to float.
    EXPECT_TRUE(Holds("car.prev.yaw > 1.5707\ncar.prev.yaw < 1.5709\ncar.yaw = 0", current, previous));
}

TEST(EvaluateConditionProgram, AnglesOfTheOrientation)
{
    PhysicsSandboxStateView view;
    // A quarter turn about the vertical axis.
    view.car.rotationZ = 0.70710677f;
    view.car.rotationW = 0.70710677f;
    EXPECT_TRUE(Holds("car.yaw > 1.5707\ncar.yaw < 1.5709\ncar.pitch = 0\ncar.roll = 0", view));

    // Past the poles the pitch is a right angle with the sign of its sine.
    view.car.rotationZ = 0.0f;
    // With y and w at 0.7072 the sine of the pitch, 2 * w * y, is about 1.0003. The arcsine of
    // that is NaN unless the value is limited first.
    view.car.rotationY = 0.7072f;
    view.car.rotationW = 0.7072f;
    EXPECT_TRUE(Holds("car.pitch = 1.5707963267948966", view));
    view.car.rotationY = -0.7072f;
    EXPECT_TRUE(Holds("car.pitch = -1.5707963267948966", view));

    // The y part has to be cleared before the roll is tested. An x of sin 30° and a w of cos 30°
    // make a turn of twice that angle, 60 degrees.
    view.car.rotationY = 0.0f;
    view.car.rotationX = 0.5f;
    view.car.rotationW = 0.8660254f;
    EXPECT_TRUE(Holds("deg(car.roll) > 59.99\ndeg(car.roll) < 60.01\ncar.yaw = 0", view));
}

TEST(EvaluateConditionProgram, ArithmeticRules)
{
    // Dividing by zero yields 0, not infinity.
    EXPECT_TRUE(Holds("1 / 0 = 0"));
    EXPECT_TRUE(Holds("distance((0, 0, 0), (3, 4, 0)) = 5"));
    EXPECT_TRUE(Holds("distance(car.pos, car.prev.pos) = 5", [] {
        PhysicsSandboxStateView view;
        view.car.position = {3.0f, 0.0f, 4.0f};
        return view;
    }()));
    // 1000 - 939 is 61 and passes; the next line has 1000 - 940 = 60, which is not greater than
    // 60.
    EXPECT_TRUE(Holds("time_since(last_improvement.time) > 60", {}, {}, {0, 939.0, 0.0, 1000.0}));
    EXPECT_FALSE(Holds("time_since(last_improvement.time) > 60", {}, {}, {0, 940.0, 0.0, 1000.0}));
    // Arithmetic on a vector changes its first component and keeps it a vector.
    EXPECT_FALSE(Evaluates({ConditionConstantVector(1, 2, 3), C(1), O(Op::Add)}));
    // The same sum ends in a vector on the line before and is false for that reason. Comparing its
    // first component, 1 + 1, with 2 leaves a scalar, which can be true.
    EXPECT_TRUE(Evaluates({ConditionConstantVector(1, 2, 3), C(1), O(Op::Add), C(2), O(Op::Equal)}));
    // A NaN divisor divides.
    EXPECT_TRUE(Evaluates({C(1), C(kNaN), O(Op::Divide)}));
    // The quotient is NaN, not the 0 that a zero divisor gives, so it doesn't equal 0.
    EXPECT_FALSE(Evaluates({C(1), C(kNaN), O(Op::Divide), C(0), O(Op::Equal)}));
}

TEST(EvaluateConditionProgram, NaNIsFalseInComparisonsAndTrueElsewhere)
{
    PhysicsSandboxStateView view;
    view.car.rpm = std::numeric_limits<float>::quiet_NaN();
    // "<=" and ">=" matter here: written as the negation of ">" or "<" they would be true for NaN.
    for (const std::string script : {"car.rpm < 1", "car.rpm >= 1", "car.rpm = car.rpm", "car.rpm > 1",
                                      "car.rpm <= 1", "1 < car.rpm"}) {
        EXPECT_FALSE(Holds(script, view)) << script;
    }
    // As a truth value NaN counts as nonzero, both as the final result and as an operand of
    // LogicalAnd.
    EXPECT_TRUE(Evaluates({C(kNaN)}));
    EXPECT_TRUE(Evaluates({C(kNaN), C(1), O(Op::LogicalAnd)}));
    EXPECT_FALSE(Evaluates({C(kNaN), C(0), O(Op::LogicalAnd)}));
    EXPECT_TRUE(Holds("car.speed < 1\ncar.gear = 0"));
    EXPECT_FALSE(Holds("car.speed < 1\ncar.gear = 1"));
}

TEST(EvaluateConditionProgram, MalformedProgramsAreFalse)
{
    // All constants are pushed before the first LogicalAnd, so the depth peaks at 32 and 33
    // values. Each LogicalAnd takes two and leaves one, so 31 of them reduce 32 values to one.
    std::vector<ConditionInstruction> thirtyTwo(32, C(1));
    std::vector<ConditionInstruction> thirtyThree(33, C(1));
    for (int i = 0; i < 31; ++i) {
        thirtyTwo.push_back(O(Op::LogicalAnd));
        thirtyThree.push_back(O(Op::LogicalAnd));
    }
    // With this 32nd LogicalAnd the longer program is balanced too, which leaves its depth of 33
    // as the only reason for it to be false.
    thirtyThree.push_back(O(Op::LogicalAnd));
    EXPECT_TRUE(Evaluates(thirtyTwo));

    // Constants here are 1, so ignoring a fault would often give true: skipping either raw opcode
    // at the end would leave a plain 1. The other rows cover an empty program, leftover values, a
    // vector as result or angle operand, and missing operands.
    const std::vector<ConditionInstruction> malformed[] = {
        {},
        thirtyThree,
        {C(1), C(1)},
        {ConditionConstantVector(1, 1, 1)},
        {ConditionVectorLoad(V::Position), O(Op::Distance)},
        {O(Op::Add)},
        {C(1), O(Op::Less)},
        {C(1), O(Op::LogicalAnd)},
        {O(Op::KilometersPerHour)},
        {ConditionConstantVector(1, 1, 1), O(Op::Degrees)},
        {C(1), ConditionInstruction{17, 14, 0.0, 0.0, 0.0}},
        {C(1), ConditionInstruction{0xffffffffU, 0, 0.0, 0.0, 0.0}},
    };
    for (const std::vector<ConditionInstruction>& instructions : malformed) {
        EXPECT_FALSE(Evaluates(instructions)) << instructions.size() << " instructions";
    }
}

}  // namespace evaluate_condition_program_test
