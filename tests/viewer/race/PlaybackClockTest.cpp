// The playback clock on its own: the wall clock's steps and where seeks land.
#include "harness/AppTestCase.h"

#include "viewer/playback/PlaybackClock.h"

#include <QtTest/QTest>

namespace playback_clock_test {

using namespace quenwick::viewer;

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row.
class PlaybackClockTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void stepsFollowTheWallClock_data()
    {
        QTest::addColumn<qlonglong>("elapsedMs");
        QTest::addColumn<qlonglong>("startTick");
        QTest::addColumn<qlonglong>("frameCount");
        QTest::addColumn<qlonglong>("tick");
        QTest::addColumn<bool>("reachedEnd");
        QTest::newRow("just started") << 0ll << 0ll << 100ll << 0ll << false;
        QTest::newRow("within a tick") << 9ll << 0ll << 100ll << 0ll << false;
        // A tick lasts 10 ms and the division rounds down: 375 / 10 gives tick 37. The tick comes
        // from the elapsed time and not from counting timeouts, so a late timeout loses no time.
        QTest::newRow("late timeouts skip ticks") << 375ll << 0ll << 100ll << 37ll << false;
        // The elapsed ticks are added to the starting tick: 40 + 20 / 10 = 42.
        QTest::newRow("from where it started") << 20ll << 40ll << 100ll << 42ll << false;
        QTest::newRow("one before the last") << 980ll << 0ll << 100ll << 98ll << false;
        // With 100 frames the last tick is 99, so the end is reached on showing that frame and not
        // one tick after it.
        QTest::newRow("the last frame ends it") << 990ll << 0ll << 100ll << 99ll << true;
        // The tick is not limited to the run: 60000 ms gives 6000 although there are 100 frames. A
        // caller must limit it before using it as a frame index.
        QTest::newRow("long past the end") << 60000ll << 0ll << 100ll << 6000ll << true;
        QTest::newRow("a single frame ends at once") << 0ll << 0ll << 1ll << 0ll << true;
    }
    void stepsFollowTheWallClock()
    {
        QFETCH(qlonglong, elapsedMs);
        QFETCH(qlonglong, startTick);
        QFETCH(qlonglong, frameCount);
        QFETCH(qlonglong, tick);
        QFETCH(bool, reachedEnd);
        const PlaybackStep step = NextPlaybackStep(elapsedMs, startTick, static_cast<std::size_t>(frameCount));
        QCOMPARE(step.tick, tick);
        QCOMPARE(step.reachedEnd, reachedEnd);
    }

    void seeksStayWithinTheRunAndTheTimeline_data()
    {
        // The expected time is the tick times 10 ms, held between 0 and the smaller of the
        // timeline's length and the last frame's time.
        QTest::addColumn<qlonglong>("durationMs");
        QTest::addColumn<qlonglong>("frameCount");
        QTest::addColumn<qlonglong>("tick");
        QTest::addColumn<qlonglong>("timeMs");
        QTest::newRow("a tick inside") << 990ll << 100ll << 12ll << 120ll;
        QTest::newRow("before the start") << 990ll << 100ll << -5ll << 0ll;
        QTest::newRow("past the last frame") << 990ll << 100ll << 500ll << 990ll;
        // A debugger run's timeline reaches its horizon beyond its frames.
        QTest::newRow("frames end before the timeline") << 6000ll << 100ll << 500ll << 990ll;
        // Tick 80 exists and would be 800 ms, but the timeline is 500 ms long and the shorter
        // limit wins.
        QTest::newRow("timeline ends before the frames") << 500ll << 100ll << 80ll << 500ll;
        // Without frames there is no last frame to stop at, so the result is 0 and not a negative
        // time.
        QTest::newRow("no frames") << 990ll << 0ll << 7ll << 0ll;
    }
    void seeksStayWithinTheRunAndTheTimeline()
    {
        QFETCH(qlonglong, durationMs);
        QFETCH(qlonglong, frameCount);
        QFETCH(qlonglong, tick);
        QFETCH(qlonglong, timeMs);
        PlaybackClock clock(this, [] {});
        // The length has to be set first, as timeOfTick() limits its result to it.
        clock.fitTo(durationMs);
        QCOMPARE(clock.timeOfTick(tick, static_cast<std::size_t>(frameCount)), timeMs);
    }

    void aShorterRunPullsTheTimeIn()
    {
        PlaybackClock clock(this, [] {});
        clock.fitTo(2000);
        // moveTo() returns true when the time changed, so the same 1500 a second time gives false.
        // seekTime() just limits a time to the timeline and moves nothing.
        QVERIFY(clock.moveTo(clock.seekTime(1500)));
        QVERIFY(!clock.moveTo(1500));
        QCOMPARE(clock.seekTime(5000), 2000);
        QCOMPARE(clock.seekTime(-3), 0);
        // Shortening the timeline to 800 pulls the current 1500 back to 800. Lengthening it
        // afterwards leaves the time there, as the earlier position is not remembered.
        clock.fitTo(800);
        QCOMPARE(clock.timeMs(), 800);
        clock.fitTo(3000);
        QCOMPARE(clock.timeMs(), 800);
    }

    void stoppingTellsWhetherItPlayed()
    {
        int timeouts = 0;
        PlaybackClock clock(this, [&timeouts] { ++timeouts; });
        // stop() returns whether the clock was playing, so a clock that was not started gives
        // false.
        QVERIFY(!clock.stop());
        clock.start(0);
        QVERIFY(clock.playing());
        QTRY_VERIFY(timeouts > 0);
        QVERIFY(clock.stop());
        QVERIFY(!clock.playing());
        // Taken after stop(), so the 30 ms wait that follows would reveal a timer still running.
        const int stoppedAt = timeouts;
        QTest::qWait(30);
        QCOMPARE(timeouts, stoppedAt);
        // Followed playing runs no timer of its own.
        QVERIFY(clock.follow(true));
        // follow() returns whether the state changed, so repeating it gives false.
        QVERIFY(!clock.follow(true));
        QTest::qWait(30);
        QCOMPARE(timeouts, stoppedAt);
    }
};

QUENWICK_APP_TEST(PlaybackClockTest)

}  // namespace playback_clock_test

#include "PlaybackClockTest.moc"
