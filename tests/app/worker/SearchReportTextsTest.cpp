// The texts a running search shows: compact counts, elapsed time, the
// throughput over the last ten seconds, stage names and the best-run summary.

#include "app/text/CompactNumber.h"
#include "app/worker/SearchReportTexts.h"
#include "app/worker/ThroughputWindow.h"
#include "harness/AppTestCase.h"

#include <QtTest/QTest>

#include <limits>

namespace search_report_texts_test {

using namespace quenwick;
using namespace quenwick::app;

// One second in nanoseconds, the unit in which the elapsed times are passed.
constexpr std::int64_t kSecond = 1'000'000'000;

class SearchReportTextsTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void compactNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Whole numbers below a thousand are shown without decimals; a fraction gets two, so 0.5
        // reads "0.50".
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("whole") << 42.0 << "42";
        QTest::newRow("negative whole") << -7.0 << "-7";
        QTest::newRow("fraction") << 3.14159 << "3.14";
        QTest::newRow("half") << 0.5 << "0.50";
        QTest::newRow("tiny") << 0.004 << "0.00";
        // Two decimals would make this 1000.00, so the unit has to be chosen with the rounding in
        // mind. In the same way 999999 would read 1000.00k and becomes 1.00M.
        QTest::newRow("rounds up a unit") << 999.999 << "1.00k";
        QTest::newRow("thousands") << 1500.0 << "1.50k";
        QTest::newRow("negative thousands") << -1500.0 << "-1.50k";
        QTest::newRow("almost a million") << 999999.0 << "1.00M";
        QTest::newRow("millions") << 2345678.0 << "2.35M";
        QTest::newRow("billion") << 1e9 << "1.00B";
        QTest::newRow("quadrillions") << 2.5e15 << "2.50Q";
        // There is no unit above Q, so the number in front grows instead: 1e18 / 1e15 = 1000.
        QTest::newRow("beyond the last unit") << 1e18 << "1000.00Q";
        // Values that are not finite have no unit and are shown by name, with the sign kept for
        // infinity.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "nan";
        QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << "-inf";
    }

    void compactNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatCompactNumber(value), text);
    }

    void elapsedSecondsRoundHalfToEven_data()
    {
        QTest::addColumn<qint64>("nanoseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        // A tie goes to the even second: 1.5 and 2.5 both give 2, and 3.5 gives 4. Rounding halves
        // up would show 3 for the middle one.
        QTest::newRow("1.5 s") << qint64(kSecond * 3 / 2) << "00:00:02";
        QTest::newRow("2.5 s") << qint64(kSecond * 5 / 2) << "00:00:02";
        QTest::newRow("3.5 s") << qint64(kSecond * 7 / 2) << "00:00:04";
        // Rounded and not cut off, so one nanosecond less than a second already shows as 1.
        QTest::newRow("just under") << qint64(kSecond - 1) << "00:00:01";
        // 3725 = 1 x 3600 + 2 x 60 + 5.
        QTest::newRow("an hour and more") << qint64(3725 * kSecond) << "01:02:05";
    }

    void elapsedSecondsRoundHalfToEven()
    {
        QFETCH(qint64, nanoseconds);
        QFETCH(QString, text);
        QCOMPARE(FormatElapsedSeconds(nanoseconds), text);
    }

    void throughputCountsFromTheFirstReportForTenSeconds()
    {
        ThroughputWindow window;
        // The start-up before the first report counts for nothing.
        QCOMPARE(window.update(0, 3 * kSecond), 0.0);
        // The first report at 3 s is the base, so 100 iterations over 5 - 3 = 2 s give 50.
        // Dividing by the full 5 s would give 20.
        QCOMPARE(window.update(100, 5 * kSecond), 50.0);
        // Exactly ten seconds after the base: 500 / 10 = 50.
        QCOMPARE(window.update(500, 13 * kSecond), 50.0);
        // A first report that already counts iterations is the base as well.
        ThroughputWindow late;
        // The 40 iterations of the first report are taken off later: (140 - 40) / (4 - 2) = 50.
        QCOMPARE(late.update(40, 2 * kSecond), 0.0);
        QCOMPARE(late.update(140, 4 * kSecond), 50.0);
    }

    void throughputLaterCoversTheLastTenSeconds()
    {
        ThroughputWindow window;
        window.update(0, 0);
        // From 0 to 1000 in ten seconds is 100 per second, which puts the line between the two
        // samples at 200 when the window starts at 2 s.
        window.update(1000, 10 * kSecond);
        // The window starts at 2 s: 200 iterations there by interpolation.
        QCOMPARE(window.update(1200, 12 * kSecond), (1200.0 - 200.0) / 10.0);
        // Samples older than the window are dropped, one stays before it.
        window.update(1300, 30 * kSecond);
        // At 30 s the window starts at 20 s. The sample at 12 s has to stay, as the rate at the
        // window's edge is interpolated from it; the ones before it are no longer needed.
        QVERIFY(window.sampleCount() <= 3);
    }

    void throughputRestartsOnAnOlderReport()
    {
        ThroughputWindow window;
        window.update(0, 0);
        window.update(1000, 10 * kSecond);
        // The time jumps back from 10 s to 1 s, so this report becomes a new base and has no rate
        // yet.
        QCOMPARE(window.update(10, kSecond), 0.0);
        // Measured from the new base: (20 - 10) / (2 - 1) = 10.
        QCOMPARE(window.update(20, 2 * kSecond), 10.0);
        // A smaller count restarts too.
        QCOMPARE(window.update(5, 4 * kSecond), 0.0);
        // The base is now 5 iterations at 4 s, so (25 - 5) / (6 - 4) = 10.
        QCOMPARE(window.update(25, 6 * kSecond), 10.0);
    }

    void stageTexts_data()
    {
        // The stage is a plain int, so that a row can also pass a number that has no text of its
        // own, such as 12.
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("fast");
        QTest::addColumn<QString>("text");
        QTest::newRow("open") << 0 << "reference" << false << "Opening Packs directory...";
        // At this stage the multi-threaded backend speaks of the reference simulation, although
        // its later stages name optimized CPU workers.
        QTest::newRow("multi-threaded init") << 2 << "multi-threaded-cpu" << false
                                             << "Initializing reference simulation...";
        QTest::newRow("optimized init") << 2 << "optimized-cpu" << false << "Initializing optimized CPU simulation...";
        // The same stage and backend as the next row; only the fast flag changes the text.
        QTest::newRow("fast cuda load") << 3 << "cuda" << true << "Loading the map and building the fast CUDA kernel...";
        QTest::newRow("cuda load") << 3 << "cuda" << false << "Loading the map onto CUDA...";
        QTest::newRow("workers") << 6 << "multi-threaded-cpu" << false << "Starting independent optimized CPU workers...";
        QTest::newRow("regular cuda") << 6 << "cuda" << false << "Preparing regular CUDA search...";
        QTest::newRow("search") << 9 << "reference" << false << "Searching...";
        QTest::newRow("search workers") << 9 << "multi-threaded-cpu" << false
                                        << "Searching across optimized CPU workers...";
        QTest::newRow("final") << 10 << "cuda" << true << "Preparing final best-run sampling...";
        // A stage without its own text falls back to a general one and not to an empty line.
        QTest::newRow("unknown") << 12 << "reference" << false << "Preparing search...";
    }

    void stageTexts()
    {
        QFETCH(int, stage);
        QFETCH(QString, backend);
        QFETCH(bool, fast);
        QFETCH(QString, text);
        QCOMPARE(SearchStageText(static_cast<SearchStage>(stage), backend, fast), text);
    }

    void samplingProgress()
    {
        // A total of 0 is printed as it is, so the text must not depend on dividing by it.
        QCOMPARE(SamplingProgressText(0, 0, false), QStringLiteral("Sampling best run: 0 of 0 ticks"));
        QCOMPARE(SamplingProgressText(128, 600, true), QStringLiteral("Sampling best run on CUDA: 128 of 600 ticks"));
    }

    void statusSummaries()
    {
        // A new best run does not come from an iteration and is called "Baseline".
        SearchBestRun best;
        best.score.description = "speed 41.2 m/s";
        SearchRunCounts counts;
        counts.improvementCount = 1500;
        counts.elapsedNs = 10 * kSecond;
        // No time of a last improvement is set, so the line says "none", even with 1500
        // improvements counted.
        QCOMPARE(FormatSearchStatus(best, counts, "Best"),
                 QStringLiteral("Best: Baseline\nspeed 41.2 m/s\nImprovements: 1.50k\nLast improvement: none"));
        // From an iteration, but with no index set yet, the run is called "Mutation".
        best.fromIteration = true;
        QVERIFY(FormatSearchStatus(best, counts, "Current best").startsWith("Current best: Mutation\n"));
        // Indexes start at 0 and the text counts from 1, so this is "Iteration #1".
        best.iterationIndex = 0;
        // The text gives the time since then: 10 s elapsed minus 7 s leaves 3 s.
        counts.timeToLastImprovementNs = 7 * kSecond;
        QCOMPARE(FormatSearchStatus(best, counts, "Best"),
                 QStringLiteral("Best: Iteration #1\nspeed 41.2 m/s\nImprovements: 1.50k\nLast improvement: 00:00:03 ago"));
        // Later than the elapsed time, which would give -2 s; the text stops at zero.
        counts.timeToLastImprovementNs = 12 * kSecond;
        QVERIFY(FormatSearchStatus(best, counts, "Best").endsWith("Last improvement: 00:00:00 ago"));
    }
};

QUENWICK_APP_TEST(SearchReportTextsTest)

}  // namespace search_report_texts_test

#include "SearchReportTextsTest.moc"
