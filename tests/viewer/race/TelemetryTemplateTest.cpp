// The telemetry template language: every field, precision, escapes and the
// messages of bad templates.
#include "harness/AppTestCase.h"

#include "viewer/telemetry/TelemetryTemplate.h"

#include <QtTest/QTest>

#include <limits>

namespace telemetry_template_test {

using namespace quenwick::viewer;

// One sample serves nearly all tests. Its numbers differ from field to field where they can, so
// that a mixed-up field shows in the text.
TelemetrySample Sample()
{
    TelemetrySample sample;
    // The z value rounds to zero at two decimals but not at three, which the default template and
    // the camera row both use.
    sample.camera = {1.234f, 0.0f, -0.001f};
    RaceViewerFrame& frame = sample.frame;
    frame.timeMs = 1234;
    frame.position = {10.5f, -2.25f, 3.0f};
    // The length is sqrt(9 + 16 + 144) = 13, and 13 * 3.6 = 46.8 is the speed in km/h.
    frame.linearSpeed = {3.0f, 4.0f, 12.0f};
    frame.accelerate = 1.0f;
    frame.brake = 0.25f;
    frame.steering = -0.5f;
    frame.checkpointsCollected = 3;
    frame.checkpointsTotal = 5;
    frame.completedLaps = 1;
    frame.totalLaps = 2;
    frame.raceCompleted = true;
    sample.tick = 123;
    sample.runLabel = QStringLiteral("Best");
    return sample;
}

class TelemetryTemplateTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void fields_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text");
        QTest::newRow("default template") << DefaultTelemetryTemplate() << "Camera pos: X 1.23   Y 0.00   Z 0.00";
        QTest::newRow("camera") << "{camera.x:3} {camera.y:0} {camera.z:3}" << "1.234 0 -0.001";
        // The number after the colon is the count of decimals. Without it a number gets two, so
        // {car.y} reads -2.25.
        QTest::newRow("car position") << "{car.x:1},{car.y},{car.z:0}" << "10.5,-2.25,3";
        QTest::newRow("velocity") << "{car.velocity.x:0} {car.velocity.y:0} {car.velocity.z:0}" << "3 4 12";
        QTest::newRow("speed") << "{car.speed:1} {car.speedKph:1}" << "13.0 46.8";
        QTest::newRow("inputs") << "{input.accelerate:0} {input.brake} {input.steering:1}" << "1 0.25 -0.5";
        // Counts are formatted like other numbers: without a precision, 3 checkpoints read 3.00.
        QTest::newRow("race counts") << "{race.checkpoints}/{race.totalCheckpoints:0} {race.laps:0}/{race.totalLaps:0}"
                                     << "3.00/5 1/2";
        QTest::newRow("finished") << "{race.finished}" << "true";
        QTest::newRow("time") << "{time.ms:0} {time.s:3} {tick:0}" << "1234 1.234 123";
        QTest::newRow("run name") << "run {run.name}" << "run Best";
        // Doubled braces become single ones and open no field, so "tick" stays plain text here.
        QTest::newRow("escapes") << "{{tick}} }}" << "{tick} }";
        // Six decimals are the most accepted; the error rows refuse seven.
        QTest::newRow("six decimals") << "{car.y:6}" << "-2.250000";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("plain text") << "no fields at all" << "no fields at all";
    }
    void fields()
    {
        QFETCH(QString, script);
        QFETCH(QString, text);
        const TelemetryRendering rendering = RenderTelemetryTemplate(script, Sample());
        // Compared before the text, so a template that fails shows its message in the test output.
        QCOMPARE(rendering.error, QString());
        QCOMPARE(rendering.text, text);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("error");
        // Positions count from 1: the brace at index 1 is character 2.
        QTest::newRow("stray close") << "a}b" << "Unexpected '}' at character 2";
        // The message points at the opening brace and not at the end of the text, where the lack
        // of a closing one is noticed.
        QTest::newRow("unclosed") << "ab{car.x" << "Unclosed '{' at character 3";
        // Blanks are not trimmed, and the message repeats the field just as it was written.
        QTest::newRow("blanks") << "{ car.x }" << "Invalid telemetry field { car.x }";
        QTest::newRow("precision too large") << "{car.x:7}" << "Invalid telemetry field {car.x:7}";
        QTest::newRow("empty precision") << "{car.x:}" << "Invalid telemetry field {car.x:}";
        QTest::newRow("starts with a digit") << "{1x}" << "Invalid telemetry field {1x}";
        QTest::newRow("empty field") << "x {}" << "Invalid telemetry field {}";
        // A well-formed name that does not exist is "unknown", while one that breaks the naming
        // rules is "invalid".
        QTest::newRow("case matters") << "{car.X}" << "Unknown telemetry field {car.X}";
        QTest::newRow("unknown") << "{foo}" << "Unknown telemetry field {foo}";
        // The message names the field without its precision, unlike the messages for invalid
        // fields.
        QTest::newRow("text with precision") << "{run.name:2}" << "Telemetry field {run.name} does not accept precision";
        QTest::newRow("flag with precision") << "{race.finished:0}"
                                             << "Telemetry field {race.finished} does not accept precision";
        // The template is judged from left to right, so the stray brace after the bad field is not
        // reported.
        QTest::newRow("first error wins") << "{foo} }" << "Unknown telemetry field {foo}";
        // The emoji takes two UTF-16 code units, which makes the brace the third.
        QTest::newRow("position counts code units") << QStringLiteral("\U0001F600}") << "Unexpected '}' at character 3";
        // A second opening brace does not start a new field. The text up to the closing brace is
        // taken as one bad name.
        QTest::newRow("brace inside a field") << "{car{x}" << "Invalid telemetry field {car{x}";
    }
    void errors()
    {
        QFETCH(QString, script);
        QFETCH(QString, error);
        const TelemetryRendering rendering = RenderTelemetryTemplate(script, Sample());
        QCOMPARE(rendering.error, error);
        // An error leaves no partial text, not even the plain part before the bad field.
        QCOMPARE(rendering.text, QString());
    }

    void valuesThatRoundToZeroHaveNoSign()
    {
        TelemetrySample sample = Sample();
        // At two decimals this would read -0.00, so the sign is dropped. At three decimals the
        // value is not zero and keeps it.
        sample.frame.steering = -0.004f;
        QCOMPARE(RenderTelemetryTemplate(QStringLiteral("{input.steering}"), sample).text, QStringLiteral("0.00"));
        QCOMPARE(RenderTelemetryTemplate(QStringLiteral("{input.steering:3}"), sample).text, QStringLiteral("-0.004"));
    }

    void valuesThatAreNotFiniteArePrinted()
    {
        TelemetrySample sample = Sample();
        // The precision has no effect on these two: they print as the bare words inf and nan.
        sample.frame.position = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 0};
        QCOMPARE(RenderTelemetryTemplate(QStringLiteral("{car.x:0} {car.y:4}"), sample).text,
                 QStringLiteral("inf nan"));
    }
};

QUENWICK_APP_TEST(TelemetryTemplateTest)

}  // namespace telemetry_template_test

#include "TelemetryTemplateTest.moc"
