// The run list on its own: replacing in place, what stays selected, and the
// debugger's frames as they come.
#include "harness/AppTestCase.h"

#include "RunFixtures.h"
#include "viewer/runs/RaceViewerRunList.h"
#include "viewer/timing/RaceViewerCheckpointSplit.h"

#include <QtTest/QTest>

#include <vector>

namespace race_viewer_run_list_test {

using namespace quenwick::viewer;
using quenwick::test::StraightRun;

// Exercises the run list and the merging of debugger frames directly, without a controller. The
// list tests add runs under ids and check order, selection and what removal leaves behind, with
// IdsOf reading the order back. The last test works on a single run outside any list: it feeds
// frames through TakeDebuggerFrame and compares the splits kept along the way with those
// CheckpointSplitsOf derives from the frames.
QStringList IdsOf(const RaceViewerRunList& runs)
{
    QStringList ids;
    for (const RaceViewerRun& run : runs.all()) {
        ids.append(run.id);
    }
    return ids;
}

class RaceViewerRunListTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void aReplacedRunKeepsItsPlace()
    {
        RaceViewerRunList runs;
        runs.addOrReplace("a", "A", StraightRun(3), {}, nullptr);
        runs.addOrReplace("b", "B", StraightRun(5), {}, nullptr);
        // The id decides whether this replaces: "a" stays ahead of "b" but takes the new label and
        // all 8 new frames.
        runs.addOrReplace("a", "A again", StraightRun(8), {}, nullptr);
        QCOMPARE(IdsOf(runs), QStringList({"a", "b"}));
        QCOMPARE(runs.find("a")->label, QString("A again"));
        QCOMPARE(runs.find("a")->frames.size(), std::size_t(8));
    }

    void removingTheSelectedRunSelectsTheFirst_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("selectedAfter");
        // The first remaining run takes over, not the neighbour: with "b" gone the choice falls on
        // "a", not "c".
        QTest::newRow("selected, others left") << "b" << "b" << "a";
        QTest::newRow("first and selected") << "a" << "a" << "b";
        QTest::newRow("another one") << "b" << "c" << "b";
        // Removing a run must not create a selection where there was none.
        QTest::newRow("none selected") << "" << "a" << "";
    }
    void removingTheSelectedRunSelectsTheFirst()
    {
        QFETCH(QString, selected);
        QFETCH(QString, removed);
        QFETCH(QString, selectedAfter);
        RaceViewerRunList runs;
        for (const char* id : {"a", "b", "c"}) {
            runs.addOrReplace(id, id, StraightRun(2), {}, nullptr);
        }
        runs.select(selected);
        QVERIFY(runs.remove(removed));
        QCOMPARE(runs.selectedId(), selectedAfter);
        // The second removal finds no such id and reports false.
        QVERIFY(!runs.remove(removed));
    }

    void theLastRunRemovedLeavesNothingSelected()
    {
        RaceViewerRunList runs;
        runs.addOrReplace("only", "Only", StraightRun(4), {}, nullptr);
        runs.select("only");
        QCOMPARE(runs.selectedIndex(), 0);
        // Four frames end at 30 ms. Once the run is gone, the pointer, index and duration must
        // each have an answer for no selection: null, -1 and 0.
        QCOMPARE(runs.selectedDurationMs(), 30);
        QVERIFY(runs.remove("only"));
        QVERIFY(runs.selected() == nullptr);
        QCOMPARE(runs.selectedIndex(), -1);
        QCOMPARE(runs.selectedDurationMs(), 0);
    }

    // Whatever the debugger reports, the run's splits stay those of its
    // frames: a replaced frame takes back the passage it had added.
    void debuggerFramesKeepTheRunInTimeOrder()
    {
        struct Report {
            std::int64_t timeMs;
            std::uint32_t checkpoints;
            bool taken;
        };
        // A later time is appended, the time of the last frame replaces that frame, and an earlier
        // time is refused. So the second report at 20 takes back checkpoint 1, which then counts
        // at 30, while 15 after 20 and 30 after 40 are turned down.
        const std::vector<Report> reports = {
            {0, 0, true},    {10, 0, true},  {20, 1, true},  {20, 0, true},  {15, 2, false},
            {30, 1, true},   {40, 2, true},  {40, 2, true},  {30, 3, false}, {50, 3, true},
        };
        RaceViewerRun run;
        std::vector<std::int64_t> times;
        for (const Report& report : reports) {
            RaceViewerFrame frame = quenwick::test::FrameAt(report.timeMs, static_cast<float>(report.timeMs));
            frame.checkpointsCollected = report.checkpoints;
            frame.checkpointsTotal = 4;
            // Copied before the call, so a refused frame can be shown to leave the frame count and
            // splits as they were.
            const RaceViewerRun before = run;
            QCOMPARE(TakeDebuggerFrame(run, frame), report.taken);
            if (!report.taken) {
                QCOMPARE(run.frames.size(), before.frames.size());
                QCOMPARE(run.checkpointSplits, before.checkpointSplits);
            }
            // Checked after every report, so splits that drift from the frames are caught at the
            // report that caused it.
            QCOMPARE(run.checkpointSplits, CheckpointSplitsOf(run.frames));
        }
        for (const RaceViewerFrame& frame : run.frames) {
            times.push_back(frame.timeMs);
        }
        // Ten reports less two refused and two replacements leave six frames. The count rises at
        // 30, 40 and 50, which gives the three splits.
        QCOMPARE(times, std::vector<std::int64_t>({0, 10, 20, 30, 40, 50}));
        QCOMPARE(run.checkpointSplits.size(), std::size_t(3));
    }
};

QUENWICK_APP_TEST(RaceViewerRunListTest)

}  // namespace race_viewer_run_list_test

#include "RaceViewerRunListTest.moc"
