// Time texts and checkpoint splits of a run.
#include "harness/AppTestCase.h"

#include "RunFixtures.h"
#include "search/text/DurationText.h"
#include "viewer/timing/RaceViewerCheckpointSplit.h"
#include "viewer/timing/RunTimeText.h"

#include <QtTest/QTest>

#include <cmath>

// Both list types are test columns and pass through QVariant, which needs them declared at global
// scope before the tests use them.
Q_DECLARE_METATYPE(quenwick::viewer::RaceViewerCheckpointSplits)
Q_DECLARE_METATYPE(quenwick::viewer::RaceViewerFrames)

namespace run_timing_test {

using namespace quenwick::viewer;
using quenwick::test::FrameAt;

class RunTimingTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void clockTime_data()
    {
        QTest::addColumn<qlonglong>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0ll << "00:00:00.000";
        QTest::newRow("negative counts as zero") << -250ll << "00:00:00.000";
        // 83450 ms are 1 minute, 23 seconds and 450 ms. Hours are written even when they are zero.
        QTest::newRow("minutes") << 83450ll << "00:01:23.450";
        QTest::newRow("hours") << 3723004ll << "01:02:03.004";
        // 360000000 / 3600000 = 100 hours. Two digits are a minimum for the hours, so they are
        // neither cut nor wrapped.
        QTest::newRow("hours past 99 widen") << 360000000ll << "100:00:00.000";
    }
    void clockTime()
    {
        QFETCH(qlonglong, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(FormatClockTimeMs(milliseconds), text);
    }

    // Unlike the clock time, a split leaves out leading units that are zero. The first unit
    // written has no padding and the later ones have two digits, as in 1:02:03.004.
    void splitTime_data()
    {
        QTest::addColumn<qulonglong>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds only") << 5000ull << "5.000";
        QTest::newRow("zero") << 0ull << "0.000";
        QTest::newRow("minutes") << 83456ull << "1:23.456";
        QTest::newRow("ten minutes") << 600000ull << "10:00.000";
        // One millisecond below the next row, where the hour appears and the minutes become
        // padded.
        QTest::newRow("last before the hour") << 3599999ull << "59:59.999";
        QTest::newRow("one hour") << 3600000ull << "1:00:00.000";
        QTest::newRow("hours") << 3723004ull << "1:02:03.004";
    }
    void splitTime()
    {
        QFETCH(qulonglong, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(FormatSplitTimeMs(milliseconds), text);
    }

    // The viewer's ruler uses the search's duration text.
    void durationText_data()
    {
        QTest::addColumn<double>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00:00";
        // Trailing zeros of the fraction are cut, so 500 ms become .5, and a fraction of zero
        // loses its point too.
        QTest::newRow("tenths") << 1500.0 << "00:00:01.5";
        QTest::newRow("hundredths") << 50.0 << "00:00:00.05";
        // 999.5 rounds to 1000 ms, which carries into the seconds and leaves no fraction.
        QTest::newRow("half rounds away") << 999.5 << "00:00:01";
        QTest::newRow("hundred hours") << 360000000.0 << "100:00:00";
        QTest::newRow("negative") << -20.0 << "00:00:00";
        // Neither NaN nor a negative duration reaches the text: both read as zero.
        QTest::newRow("nan") << std::nan("") << "00:00:00";
    }
    void durationText()
    {
        QFETCH(double, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(quenwick::FormatDurationMs(milliseconds)), text);
    }

    void splitsOfRun_data()
    {
        QTest::addColumn<RaceViewerFrames>("frames");
        // A split holds the checkpoint number, its time, whether it is the finish, and the time of
        // the frame it was seen in. The finish has number 0.
        QTest::addColumn<RaceViewerCheckpointSplits>("splits");

        // The count jumps from 0 to 3 at 10 ms, which gives three splits. The last frame repeats
        // the 3 and adds nothing.
        RaceViewerFrames jump{FrameAt(0, 0), FrameAt(10, 0), FrameAt(20, 0)};
        jump[1].checkpointsCollected = 3;
        jump[2].checkpointsCollected = 3;
        QTest::newRow("three in one frame share its time")
            << jump << RaceViewerCheckpointSplits{{1, 10, false, 10}, {2, 10, false, 10}, {3, 10, false, 10}};

        RaceViewerFrames finish{FrameAt(0, 0), FrameAt(10, 0), FrameAt(20, 0), FrameAt(30, 0)};
        finish[1].checkpointsCollected = 1;
        // Both last frames are marked completed, but only the first of them makes a finish split.
        // Its time is the precise 17, while its frame time is 20.
        for (int index = 2; index < 4; ++index) {
            finish[index].checkpointsCollected = 1;
            finish[index].raceCompleted = true;
            finish[index].finishTimeMs = 17;
        }
        QTest::newRow("one finish at the first completed frame")
            << finish << RaceViewerCheckpointSplits{{1, 10, false, 10}, {0, 17, true, 20}};

        RaceViewerFrames bare{FrameAt(0, 0), FrameAt(10, 0)};
        // No finish time is set here, so the frame's own 10 ms serves for both times.
        bare[1].raceCompleted = true;
        QTest::newRow("finish without checkpoints, at the frame time")
            << bare << RaceViewerCheckpointSplits{{0, 10, true, 10}};

        // The car crosses the line within the last tick, after its time.
        RaceViewerFrames late{FrameAt(0, 0), FrameAt(10, 0)};
        late[1].raceCompleted = true;
        late[1].finishTimeMs = 12;
        QTest::newRow("a precise finish after the last frame is that frame's")
            << late << RaceViewerCheckpointSplits{{0, 12, true, 10}};

        RaceViewerFrames fallback{FrameAt(0, 0), FrameAt(10, 0), FrameAt(20, 0), FrameAt(30, 0)};
        // A first frame that already has checkpoints yields splits at time 0. The drop to 1 and
        // the return to 2 stay within the maximum of 2, so only the 3 at 30 ms adds one.
        fallback[0].checkpointsCollected = 2;
        fallback[1].checkpointsCollected = 1;
        fallback[2].checkpointsCollected = 2;
        fallback[3].checkpointsCollected = 3;
        QTest::newRow("a count falling back adds nothing until it passes the maximum")
            << fallback << RaceViewerCheckpointSplits{{1, 0, false, 0}, {2, 0, false, 0}, {3, 30, false, 30}};
    }
    void splitsOfRun()
    {
        QFETCH(RaceViewerFrames, frames);
        QFETCH(RaceViewerCheckpointSplits, splits);
        QCOMPARE(CheckpointSplitsOf(frames), splits);
    }

    void largestCountDoesNotWrap()
    {
        RaceViewerCheckpointSplits splits;
        RaceViewerFrame frame = FrameAt(5, 0);
        frame.checkpointsCollected = 0xffffffffu;
        // One checkpoint is new, and its number is the largest 32-bit value. A 32-bit loop running
        // while the number is at most the count would wrap to 0 here and not end.
        AppendCheckpointSplits(splits, 0xfffffffeu, frame);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(splits, (RaceViewerCheckpointSplits{{0xffffffffu, 5, false, 5}}));
    }
};

QUENWICK_APP_TEST(RunTimingTest)

}  // namespace run_timing_test

#include "RunTimingTest.moc"
