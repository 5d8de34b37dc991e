// The trajectory list on its own: replaced paths keep their place and
// visibility, improvements fade behind the newest and go together.
#include "harness/AppTestCase.h"

#include "RunFixtures.h"
#include "viewer/trajectories/TrajectoryList.h"

#include <QtCore/QVariantMap>
#include <QtTest/QTest>

namespace trajectory_list_test {

using namespace quenwick::viewer;
using quenwick::test::StraightRun;

QStringList RunIdsOf(const TrajectoryList& list)
{
    QStringList ids;
    for (const QVariant& entry : list.paths()) {
        const QVariantMap map = entry.toMap();
        // An entry without a run id is listed by its kind, so an improvement would show up as
        // "improvement" and not as an empty string.
        ids.append(map.value("runId", map.value("kind")).toString());
    }
    return ids;
}

QVariantMap EntryOf(const TrajectoryList& list, int index)
{
    return list.paths().at(index).toMap();
}

class TrajectoryListTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void aReplacedTubeKeepsItsPlaceAndVisibility()
    {
        // One tube serves for all calls, since this test looks at order, names and visibility and
        // not at the geometry.
        const ViewerGeometryBuffers tube = BuildTrajectoryTubeTriangles(StraightRun(5), 0.1f);
        TrajectoryList list;
        // The Best is shown first on purpose, so the order expected below cannot come from the
        // order of the calls.
        list.showBest(tube, "Best");
        list.showPreview(tube, "preview", "Inputs");
        // The preview goes first, the Best after it.
        QCOMPARE(RunIdsOf(list), QStringList({"preview", "best"}));
        // setRunVisible tells whether it changed something, so hiding a second time returns false.
        // Both runs stay hidden for the replacement that follows.
        for (const char* runId : {"preview", "best"}) {
            QVERIFY(list.runVisible(runId));
            QVERIFY(list.setRunVisible(runId, false));
            QVERIFY(!list.setRunVisible(runId, false));
        }
        // Showing a run again under its id changes its name but neither its place nor its hidden
        // state.
        list.showPreview(tube, "preview", "Inputs again");
        list.showBest(tube, "Best again");
        QCOMPARE(RunIdsOf(list), QStringList({"preview", "best"}));
        QVERIFY(!list.runVisible("preview"));
        QVERIFY(!list.runVisible("best"));
        QCOMPARE(EntryOf(list, 0).value("name").toString(), QString("Inputs again"));
        QCOMPARE(EntryOf(list, 1).value("name").toString(), QString("Best again"));

        QVERIFY(list.removePreview());
        // Returns whether there was a preview to remove, so the second call gives false.
        QVERIFY(!list.removePreview());
        QCOMPARE(RunIdsOf(list), QStringList({"best"}));
        QVERIFY(!list.hasRun("preview"));
        // A removed run has no visibility left to set, and the call must not bring it back.
        QVERIFY(!list.setRunVisible("preview", true));
    }

    void improvementsFadeBehindTheNewestAndClearTogether()
    {
        const TrajectoryLine line = BuildTrajectoryLine(StraightRun(5), 0.2f);
        TrajectoryList list;
        list.showBest(BuildTrajectoryTubeTriangles(StraightRun(5), 0.1f), "Best");
        QVERIFY(!list.hasImprovements());
        for (std::uint64_t number = 1; number <= 3; ++number) {
            list.addImprovement(TrajectoryList::ImprovementId(7, number), 7, number, line);
        }
        QVERIFY(list.hasImprovements());
        QVERIFY(list.hasImprovement(TrajectoryList::ImprovementId(7, 2)));
        // The id is made from the search and the number together, so number 2 of search 8 is not
        // number 2 of search 7.
        QVERIFY(!list.hasImprovement(TrajectoryList::ImprovementId(8, 2)));
        // Index 0 is the Best, so improvements 1 to 3 stand at indexes 1 to 3, and only the last
        // has the strong opacity.
        QCOMPARE(EntryOf(list, 1).value("opacity").toDouble(), 0.3);
        QCOMPARE(EntryOf(list, 2).value("opacity").toDouble(), 0.3);
        QCOMPARE(EntryOf(list, 3).value("opacity").toDouble(), 0.96);
        QCOMPARE(EntryOf(list, 3).value("improvementNumber").toULongLong(), 3ull);

        QVERIFY(list.clearImprovements());
        QVERIFY(!list.hasImprovements());
        QVERIFY(!list.hasImprovement(TrajectoryList::ImprovementId(7, 2)));
        // Clearing reports whether something was removed. A second call finds nothing and returns
        // false, and the Best tube is left in place by both.
        QVERIFY(!list.clearImprovements());
        QCOMPARE(RunIdsOf(list), QStringList({"best"}));
    }
};

QUENWICK_APP_TEST(TrajectoryListTest)

}  // namespace trajectory_list_test

#include "TrajectoryListTest.moc"
