// The settings `make run` writes for the demo installed game: the window
// opens on them ready to search, and a search started from them makes the
// demo's finish faster.

#include "harness/AppTestCase.h"
#include "harness/ControllerFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <limits>

namespace demo_settings_test {

using namespace quenwick;
using namespace quenwick::app;
using namespace quenwick::test;

// An improvement takes the search a number of iterations, not a time; on a
// busy 2-core machine that has taken minutes.
constexpr int kImprovementTimeoutMs = 600000;

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Writes the demo and, where the settings of this test function live, the
// settings of `make run`.
bool writeDemoSettings(const QTemporaryDir& demo)
{
    return run(QStringLiteral(QUENWICK_DEMO_GAME_PROGRAM), {demo.path()}) &&
           run(QStringLiteral("sh"), {QStringLiteral(QUENWICK_DEMO_SETTINGS_SCRIPT), demo.path(), QSettings().fileName()});
}

// The precise finish time of a sampled run, or the largest value when it
// does not finish.
std::uint32_t finishTimeMs(const SearchImprovementPtr& improvement)
{
    for (const SearchTimelineSample& sample : improvement->frames) {
        if (sample.raceCompleted && sample.finishTimeMs) {
            return *sample.finishTimeMs;
        }
    }
    return std::numeric_limits<std::uint32_t>::max();
}

class DemoSettingsTest : public AppTestCase {
    Q_OBJECT

private slots:
    void theWindowOpensReadyToSearchForAFasterFinish()
    {
        QTemporaryDir demo;
        QVERIFY(writeDemoSettings(demo));
        const auto controller = makeController();
        QCOMPARE(controller->packsDirectory(), demo.filePath(QStringLiteral("Packs")));
        QCOMPARE(controller->replayPath(), demo.filePath(QStringLiteral("TurningCircuit.Replay.Gbx")));
        QVERIFY(controller->baseInputScript().contains(QStringLiteral("7.40 steer 52000")));
        QCOMPARE(controller->baseInputScriptError(), QString());
        QCOMPARE(controller->evaluationTargetId(), QStringLiteral("precise-finish-time"));
        QCOMPARE(controller->simulationHorizonMs(), QStringLiteral("12000"));
        QCOMPARE(controller->simulationBackendId(), QStringLiteral("multi-threaded-cpu"));
        QCOMPARE(controller->searchAlgorithmSettings().value(QStringLiteral("autoPromoteBest")).toString(),
                 QStringLiteral("true"));
        const QVariantList passes = controller->modifierPasses();
        QCOMPARE(passes.size(), 1);
        const QVariantMap pass = passes.front().toMap();
        QCOMPARE(pass.value(QStringLiteral("id")).toString(), QStringLiteral("existing-event-perturbation"));
        const QVariantMap settings = pass.value(QStringLiteral("settings")).toMap();
        // The window covers both turns: the first brake and the last steer.
        QVERIFY(settings.value(QStringLiteral("minTimeMs")).toInt() <= 2600);
        QVERIFY(settings.value(QStringLiteral("maxTimeMs")).toInt() >= 9300);
        QVERIFY2(controller->canStart(), qPrintable(controller->validationMessage()));
    }

    void aSearchFromThemFinishesFaster()
    {
        QTemporaryDir demo;
        QVERIFY(writeDemoSettings(demo));
        const auto controller = makeController();
        controller->setRandomizeSeedsOnStart(false);
        QSignalSpy improvements(controller.get(), &SearchController::searchImprovement);
        QElapsedTimer clock;
        clock.start();
        controller->startSearch();
        QVERIFY(controller->running());
        // The first report is the base script's own run.
        QVERIFY(improvements.wait(kImprovementTimeoutMs));
        const std::uint32_t baseline = finishTimeMs(improvements.at(0).at(0).value<SearchImprovementPtr>());
        QVERIFY(baseline < 12000);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return improvements.count() >= 2 &&
                       finishTimeMs(improvements.last().at(0).value<SearchImprovementPtr>()) < baseline;
            },
            kImprovementTimeoutMs));
        qInfo("faster finish: %u ms after %u ms, %lld ms after the start",
              finishTimeMs(improvements.last().at(0).value<SearchImprovementPtr>()), baseline, clock.elapsed());
        controller->stopSearch();
        QSignalSpy running(controller.get(), &SearchController::runningChanged);
        QVERIFY(!controller->running() || running.wait(kImprovementTimeoutMs));
    }
};

QUENWICK_APP_TEST(DemoSettingsTest)

}  // namespace demo_settings_test

#include "DemoSettingsTest.moc"
