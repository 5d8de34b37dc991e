// What a takeover releases on the channel it hands to the keys, on its own.
#include "harness/AppTestCase.h"

#include "viewer/manual/ManualDriveInputs.h"

#include <QtTest/QTest>

#include <string>
#include <vector>

namespace manual_drive_inputs_test {

using namespace quenwick::viewer;
using vantorel::experimental::PhysicsSandboxInputAction;
using vantorel::experimental::PhysicsSandboxInputEvents;
using vantorel::experimental::PhysicsSandboxInputValueKind;
using A = PhysicsSandboxInputAction;

// "time action value" per event, "s" for a switch, "a" for an analog value.
QStringList Described(const PhysicsSandboxInputEvents& events)
{
    // Events become text so that a failed comparison prints readable lists. An analog 9000 at 10
    // ms starts with "10" and ends in "a9000".
    QStringList lines;
    for (const auto& event : events) {
        const bool analog = event.value.kind == PhysicsSandboxInputValueKind::Analog;
        // Only the value member that matches the event's kind is written; the other one does not
        // take part in the comparison.
        lines.append(QStringLiteral("%1 %2 %3%4")
                         .arg(event.timeMs)
                         .arg(static_cast<int>(event.action))
                         .arg(analog ? "a" : "s")
                         .arg(analog ? event.value.analog : static_cast<int>(event.value.switchState)));
    }
    return lines;
}

// Covers one function without a viewer or a map: from a run's inputs, a channel and a time,
// TakeoverReleaseEvents gives the events that put the channel at rest before the keys take it.
class ManualDriveInputsTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void aTakeoverReleasesWhatTheRunHoldsOnItsChannel()
    {
        // The base events are what the run did, before or after the takeover; the expected events
        // are given in the exact order they must come out.
        struct Case {
            const char* name;
            PhysicsSandboxInputEvents base;
            ManualDriveChannel channel;
            PhysicsSandboxInputEvents expected;
        };
        // The takeover time in ms. Events at this very time still count as held, while those one
        // tick later, at 110, do not.
        constexpr std::int32_t At = 100;
        const auto steering = ManualDriveChannel::Steering;
        const auto longitudinal = ManualDriveChannel::Longitudinal;
        // The channels differ when nothing is held: steering still gets an analog zero first, but
        // gas and brake get no event. The last row presses brake at 10, gas at 20 and accelerate
        // at 30, and expects accelerate, gas, brake, so the release order does not follow the
        // order of pressing.
        const std::vector<Case> cases = {
            {"steering always starts straight", {}, steering, {AnalogEvent(At, A::Steer, 0)}},
            {"a held left key is released",
             {SwitchEvent(50, A::SteerLeft, true)},
             steering,
             {AnalogEvent(At, A::Steer, 0), SwitchEvent(At, A::SteerLeft, false)}},
            {"a key let go before is left alone",
             {SwitchEvent(20, A::SteerLeft, true), SwitchEvent(60, A::SteerLeft, false)},
             steering,
             {AnalogEvent(At, A::Steer, 0)}},
            {"a key pressed at the takeover counts",
             {SwitchEvent(At, A::SteerRight, true)},
             steering,
             {AnalogEvent(At, A::Steer, 0), SwitchEvent(At, A::SteerRight, false)}},
            {"a key pressed later does not",
             {SwitchEvent(At + 10, A::SteerRight, true)},
             steering,
             {AnalogEvent(At, A::Steer, 0)}},
            {"gas and brake are not steering",
             {SwitchEvent(10, A::Accelerate, true), AnalogEvent(10, A::Gas, 9000)},
             steering,
             {AnalogEvent(At, A::Steer, 0)}},
            {"nothing held on gas and brake", {AnalogEvent(10, A::Steer, 400)}, longitudinal, {}},
            {"an analog gas goes to zero",
             {AnalogEvent(10, A::Gas, 9000)},
             longitudinal,
             {AnalogEvent(At, A::Gas, 0)}},
            {"a gas already back at zero stays",
             {AnalogEvent(10, A::Gas, 9000), AnalogEvent(40, A::Gas, 0)},
             longitudinal,
             {}},
            {"every held switch is released in key order",
             {SwitchEvent(10, A::Brake, true), SwitchEvent(20, A::Gas, true), SwitchEvent(30, A::Accelerate, true)},
             longitudinal,
             {SwitchEvent(At, A::Accelerate, false), SwitchEvent(At, A::Gas, false), SwitchEvent(At, A::Brake, false)}},
        };
        for (const Case& row : cases) {
            // Compares the lists in order, so the right events in another order fail too.
            QCOMPARE_EQ(Described(TakeoverReleaseEvents(row.base, row.channel, At)), Described(row.expected));
            if (QTest::currentTestFailed()) {
                qWarning("row: %s", row.name);
                return;
            }
        }
    }
};

QUENWICK_APP_TEST(ManualDriveInputsTest)

}  // namespace manual_drive_inputs_test

#include "ManualDriveInputsTest.moc"
