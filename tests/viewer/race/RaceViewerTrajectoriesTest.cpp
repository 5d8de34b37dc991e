// The trajectory list: the Best tube, improvement lines, visibility and
// clearing, and improvements that wait for their map.
#include "harness/AppTestCase.h"

#include "RunFixtures.h"
#include "viewer/controller/RaceViewerController.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Lets a SearchTimeline travel in a QVariant, which the "frames" column of unusableImprovements
// needs. The macro specializes a Qt template, so it stands at global scope, ahead of the test
// namespace.
Q_DECLARE_METATYPE(quenwick::SearchTimeline)

namespace race_viewer_trajectories_test {

using namespace quenwick::viewer;
using quenwick::SearchTimeline;
using quenwick::test::StraightRun;
using quenwick::test::StraightTimeline;

// The loaded map and most improvements below name this same pair of paths. An improvement with the
// loaded map's paths becomes an entry at once, while one with other paths waits.
const QString Packs = QStringLiteral("/game/Packs");
const QString Replay = QStringLiteral("/game/Run.Replay.Gbx");

// A scene of radius 100: tubes of half-width 0.04.
RaceViewerLoadedMap MapOf(const QString& replayPath)
{
    // The corners differ only in x, so half the distance between them is 100. The widths and
    // bounds of 0.04 and 0.08 expected below depend on these numbers.
    return {Packs, replayPath, PhysicsBackend::Reference, QVector3D(-100, 0, 0), QVector3D(100, 0, 0), nullptr, nullptr};
}

// Reads the list anew on each call, so a map taken before a change keeps the old values. The index
// must lie inside the list, because at() does not accept one past the end.
QVariantMap Entry(const RaceViewerController& viewer, int index)
{
    return viewer.trajectoryPaths().at(index).toMap();
}

QQuick3DGeometry* GeometryOf(const QVariantMap& entry)
{
    // Gives a null pointer when the entry has no "geometry" key or holds another type there. The
    // tests use the result directly, so a missing geometry ends in a crash and not in a failed
    // comparison.
    return entry.value(QStringLiteral("geometry")).value<QQuick3DGeometry*>();
}

std::vector<float> Floats(const QByteArray& bytes)
{
    // Counts whole floats only: 72 bytes give 18 values, and up to three bytes left over would be
    // dropped. Copying with memcpy avoids reading the byte array through a float pointer, which
    // alignment and aliasing rules could forbid.
    std::vector<float> values(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(float));
    return values;
}

// The private slots are the tests, and those ending in _data supply rows to the slot of the same
// name. Each test builds its own viewer, so none relies on what another left behind. As a Q_OBJECT
// class defined in a source file, it needs the .moc include at the end.
class RaceViewerTrajectoriesTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void improvementsFadeBehindTheNewest()
    {
        quenwick::test::ViewerUnderTest viewer;
        // The map comes before the improvements, because without their map loaded they would wait
        // and the count of 4 below would not be reached.
        viewer.applyLoadedMap(MapOf(Replay));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(4), {}, true, {});
        // Numbers start at 1 because an improvement numbered 0 is refused, as the row "no number"
        // shows.
        for (std::uint64_t number = 1; number <= 3; ++number) {
            viewer.addSearchImprovementTrajectory(Packs, Replay, StraightTimeline(5), QStringLiteral("optimized-cpu"),
                                                  9, number);
        }
        QCOMPARE(viewer.trajectoryCount(), 4);
        QCOMPARE(Entry(viewer, 0).value(QStringLiteral("kind")).toString(), QStringLiteral("run"));
        QCOMPARE(Entry(viewer, 0).value(QStringLiteral("color")).toString(), QStringLiteral("#58a6ff"));
        QCOMPARE(Entry(viewer, 0).value(QStringLiteral("opacity")).toDouble(), 0.9);
        for (int index = 1; index <= 3; ++index) {
            const QVariantMap entry = Entry(viewer, index);
            QCOMPARE(entry.value(QStringLiteral("kind")).toString(), QStringLiteral("improvement"));
            QCOMPARE(entry.value(QStringLiteral("name")).toString(), QStringLiteral("Improvement %1").arg(index));
            QCOMPARE(entry.value(QStringLiteral("color")).toString(), QStringLiteral("#ffb84d"));
            // Only the newest improvement is nearly opaque. Adding the third must also have dimmed
            // the second, which was the newest until then, so each addition changes entries
            // already in the list.
            QCOMPARE(entry.value(QStringLiteral("opacity")).toDouble(), index == 3 ? 0.96 : 0.3);
            QCOMPARE(entry.value(QStringLiteral("searchId")).toULongLong(), 9ull);
            QCOMPARE(entry.value(QStringLiteral("improvementNumber")).toULongLong(), static_cast<qulonglong>(index));
            // Four line segments of two 12-byte vertices.
            QCOMPARE(GeometryOf(entry)->vertexData().size(), 4 * 2 * 12);
            QCOMPARE(GeometryOf(entry)->primitiveType(), QQuick3DGeometry::PrimitiveType::Lines);
        }
        QCOMPARE(viewer.statusText(), QStringLiteral("Improvement 3 trajectory added"));
    }

    void theSameImprovementIsShownOnce()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapOf(Replay));
        viewer.addSearchImprovementTrajectory(Packs, Replay, StraightTimeline(5), QStringLiteral("reference"), 1, 1);
        // The first call has already set a status. A repeat that wrote the same text again would
        // go unnoticed, so a different text is put there for the repeat to leave alone.
        viewer.setStatusText(QStringLiteral("elsewhere"));
        // Watches only from here on, so the signal of the first addition is not counted.
        QSignalSpy changed(&viewer, &RaceViewerController::trajectoriesChanged);
        viewer.addSearchImprovementTrajectory(Packs, Replay, StraightTimeline(5), QStringLiteral("reference"), 1, 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(viewer.trajectoryCount(), 1);
        QCOMPARE(viewer.statusText(), QStringLiteral("elsewhere"));
    }

    void aStillImprovementIsACross()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapOf(Replay));
        // A step of 0 puts all four samples at x 0. No segment between them has a length, so a
        // line through them would show nothing, and a cross marks the place instead.
        viewer.addSearchImprovementTrajectory(Packs, Replay, StraightTimeline(4, 0.0f), QStringLiteral("reference"), 2,
                                              5);
        const std::vector<float> vertices = Floats(GeometryOf(Entry(viewer, 0))->vertexData());
        // Three lines of two points with three coordinates each: 3 * 2 * 3 = 18.
        QCOMPARE(vertices.size(), std::size_t{18});
        // Half-length twice the tube's half-width of 0.04.
        QCOMPARE(vertices[0], -0.08f);
        // Index 3 is the x of the second point, so the first line of the cross runs along x from
        // -0.08 to 0.08, with the car's place at 0 in its middle.
        QCOMPARE(vertices[3], 0.08f);
    }

    void unusableImprovements_data()
    {
        QTest::addColumn<SearchTimeline>("frames");
        QTest::addColumn<QString>("backend");
        // The column type must match the streamed value exactly, hence qulonglong here and the ull
        // suffix in the rows. Plain string literals are fine for the QString columns, as Qt Test
        // converts them.
        QTest::addColumn<qulonglong>("searchId");
        QTest::addColumn<qulonglong>("number");
        QTest::addColumn<QString>("status");
        const QString noTrajectory = QStringLiteral("Search improvement produced no viewable trajectory.");
        const QString invalid = QStringLiteral("Search improvement produced an invalid trajectory.");
        QTest::newRow("no search id") << StraightTimeline(3) << "reference" << 0ull << 1ull << noTrajectory;
        QTest::newRow("no number") << StraightTimeline(3) << "reference" << 1ull << 0ull << noTrajectory;
        QTest::newRow("no frames") << SearchTimeline{} << "reference" << 1ull << 1ull << noTrajectory;
        // Frames and ids are good here, so the capital letter alone causes the refusal: backend
        // names are matched with their case.
        QTest::newRow("unknown backend") << StraightTimeline(3) << "Reference" << 1ull << 1ull
                                         << "Select a valid physics backend.";
        // The times 10, 20 and 30 do advance, so only the start away from 0 is at fault.
        SearchTimeline late = StraightTimeline(3);
        late[0].timeMs = 10;
        late[1].timeMs = 20;
        late[2].timeMs = 30;
        QTest::newRow("first frame not at zero") << late << "reference" << 1ull << 1ull << invalid;
        // The times become 0, 0 and 20. Standing still in time is refused just like going back
        // would be, since each sample must come later than the one before.
        SearchTimeline repeated = StraightTimeline(3);
        repeated[1].timeMs = 0;
        QTest::newRow("time does not advance") << repeated << "reference" << 1ull << 1ull << invalid;
        // Times are valid and only one coordinate of the last sample is NaN, so the check has to
        // reach the end of the timeline, and one bad value rejects the whole of it.
        SearchTimeline lost = StraightTimeline(3);
        lost[2].position.y = std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("position not finite") << lost << "reference" << 1ull << 1ull << invalid;
    }
    void unusableImprovements()
    {
        QFETCH(SearchTimeline, frames);
        QFETCH(QString, backend);
        QFETCH(qulonglong, searchId);
        QFETCH(qulonglong, number);
        QFETCH(QString, status);
        quenwick::test::ViewerUnderTest viewer;
        // With the map loaded, an improvement wrongly accepted would appear in the list. The
        // pending count is compared as well, so that a refused one is not merely kept waiting.
        viewer.applyLoadedMap(MapOf(Replay));
        viewer.addSearchImprovementTrajectory(Packs, Replay, frames, backend, searchId, number);
        QCOMPARE(viewer.statusText(), status);
        QCOMPARE(viewer.trajectoryCount(), 0);
        QCOMPARE(viewer.pendingImprovementCount(), std::size_t{0});
    }

    void hidingTheBestTubeOutlivesItsReplacement()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapOf(Replay));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(4), {}, true, {});
        QVERIFY(viewer.trajectoryVisibleForRun(QStringLiteral("best")));
        QSignalSpy changed(&viewer, &RaceViewerController::trajectoriesChanged);
        viewer.setTrajectoryVisibleForRun(QStringLiteral("best"), false);
        // Hiding what is already hidden must not emit the signal again, so the two calls together
        // count as one change.
        viewer.setTrajectoryVisibleForRun(QStringLiteral("best"), false);
        QCOMPARE(changed.count(), 1);
        // Six frames replace four under the same id. The entry is swapped and not added, and it
        // takes over the hidden state of the old one.
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(6), {}, true, {});
        QCOMPARE(viewer.trajectoryCount(), 1);
        QVERIFY(!viewer.trajectoryVisibleForRun(QStringLiteral("best")));
        // Five segments of twelve triangles.
        QCOMPARE(GeometryOf(Entry(viewer, 0))->vertexData().size(), 5 * 12 * 84);

        QVERIFY(!viewer.hasTrajectoryForRun(QStringLiteral("manual")));
        QVERIFY(!viewer.trajectoryVisibleForRun(QStringLiteral("manual")));
        viewer.setTrajectoryVisibleForRun(QStringLiteral("manual"), false);
        // The second change came from replacing the run. Hiding "manual", which has no trajectory,
        // added none.
        QCOMPARE(changed.count(), 2);
    }

    void aOneFrameBestRunIsACube()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapOf(Replay));
        // One frame has no segment to build a tube along, so a cube is drawn around its position
        // at x 0. It reaches the tube's half-width of 0.04 to each side and has the twelve
        // triangles of one segment.
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(1), {}, true, {});
        QQuick3DGeometry* cube = GeometryOf(Entry(viewer, 0));
        QCOMPARE(cube->vertexData().size(), 12 * 84);
        QCOMPARE(cube->boundsMin(), QVector3D(-0.04f, -0.04f, -0.04f));
        QCOMPARE(cube->boundsMax(), QVector3D(0.04f, 0.04f, 0.04f));
    }

    void entriesWithoutARunCountAsTheEmptyRun()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapOf(Replay));
        QVERIFY(!viewer.hasTrajectoryForRun(QString()));
        viewer.addSearchImprovementTrajectory(Packs, Replay, StraightTimeline(3), QStringLiteral("reference"), 1, 1);
        // An improvement belongs to no run, and a lookup with the empty id finds it. A caller must
        // therefore not take the empty id to mean that there is no trajectory.
        QVERIFY(viewer.hasTrajectoryForRun(QString()));
        QVERIFY(viewer.hasPreviewTrajectories());
    }

    void clearingRemovesOnlyImprovements()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapOf(Replay));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(4), {}, true, {});
        viewer.addSearchImprovementTrajectory(Packs, Replay, StraightTimeline(3), QStringLiteral("reference"), 1, 1);
        viewer.addSearchImprovementTrajectory(Packs, Replay, StraightTimeline(3), QStringLiteral("reference"), 1, 2);
        QSignalSpy changed(&viewer, &RaceViewerController::trajectoriesChanged);
        viewer.clearPreviewTrajectories();
        // Two lines go in one step, so listeners are told once and not per line.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(viewer.trajectoryCount(), 1);
        QCOMPARE(Entry(viewer, 0).value(QStringLiteral("runId")).toString(), QStringLiteral("best"));
        QCOMPARE(viewer.statusText(), QStringLiteral("Preview trajectories cleared"));
        QVERIFY(!viewer.hasPreviewTrajectories());
        // Cleared, the same improvement may be shown again.
        viewer.addSearchImprovementTrajectory(Packs, Replay, StraightTimeline(3), QStringLiteral("reference"), 1, 1);
        QCOMPARE(viewer.trajectoryCount(), 2);
    }

    void clearingOnlyAWaitingImprovementChangesNoEntry()
    {
        // Declared before the viewer and so destroyed after it: the directory still exists while a
        // load started by the viewer may be reading from it.
        const quenwick::test::UnloadableMapFiles files;
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapOf(Replay));
        // The replay differs from the loaded map's, so the improvement is held back until that map
        // arrives.
        viewer.addSearchImprovementTrajectory(files.packsDirectory(), files.replay(QStringLiteral("Other.Replay.Gbx")),
                                              StraightTimeline(3), QStringLiteral("reference"), 1, 1);
        QCOMPARE(viewer.pendingImprovementCount(), std::size_t{1});
        // A waiting improvement counts as a preview although the list has no entry for it, so
        // there is something to clear.
        QVERIFY(viewer.hasPreviewTrajectories());
        QSignalSpy changed(&viewer, &RaceViewerController::trajectoriesChanged);
        viewer.clearPreviewTrajectories();
        // Dropping a waiting improvement leaves the visible list as it was, so no change is
        // signalled, yet the pending count and the status do follow.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(viewer.pendingImprovementCount(), std::size_t{0});
        QCOMPARE(viewer.statusText(), QStringLiteral("Preview trajectories cleared"));
    }

    void waitingImprovementsAreShownWithTheirMap()
    {
        const quenwick::test::UnloadableMapFiles files;
        const QString packs = files.packsDirectory();
        const auto mapOf = [&](const QString& replay) {
            return RaceViewerLoadedMap{packs, replay, PhysicsBackend::Reference, QVector3D(-100, 0, 0),
                                       QVector3D(100, 0, 0), nullptr, nullptr};
        };
        const QString replay = files.replay(QStringLiteral("Run.Replay.Gbx"));
        quenwick::test::ViewerUnderTest viewer;
        const QString other = files.replay(QStringLiteral("Other.Replay.Gbx"));
        // No map is loaded yet, so all three wait. The one for the other map stands between the
        // two that belong together, so applying a map must pick by paths and not simply take the
        // first ones.
        viewer.addSearchImprovementTrajectory(packs, other, StraightTimeline(3), QStringLiteral("reference"), 4, 1);
        viewer.addSearchImprovementTrajectory(packs, replay, StraightTimeline(3), QStringLiteral("reference"), 4, 2);
        viewer.addSearchImprovementTrajectory(packs, other, StraightTimeline(3), QStringLiteral("reference"), 4, 3);
        // Waiting already: delivered again, nothing is added.
        viewer.addSearchImprovementTrajectory(packs, other, StraightTimeline(3), QStringLiteral("reference"), 4, 3);
        QCOMPARE(viewer.pendingImprovementCount(), std::size_t{3});
        viewer.applyLoadedMap(mapOf(other));
        QCOMPARE(viewer.trajectoryCount(), 2);
        // Number 3 at index 1 shows that the two keep the order in which they arrived. Number 2
        // stays behind for its own map.
        QCOMPARE(Entry(viewer, 1).value(QStringLiteral("improvementNumber")).toULongLong(), 3ull);
        QCOMPARE(viewer.pendingImprovementCount(), std::size_t{1});
        QCOMPARE(viewer.statusText(), QStringLiteral("Search improvement trajectories added"));
        // The next map load starts without the lines.
        viewer.applyLoadedMap(mapOf(replay));
        // The two lines of the former map are gone, and the one entry is number 2, which was still
        // waiting for this map.
        QCOMPARE(viewer.trajectoryCount(), 1);
        QCOMPARE(viewer.pendingImprovementCount(), std::size_t{0});
    }
};

QUENWICK_APP_TEST(RaceViewerTrajectoriesTest)

}  // namespace race_viewer_trajectories_test

#include "RaceViewerTrajectoriesTest.moc"
