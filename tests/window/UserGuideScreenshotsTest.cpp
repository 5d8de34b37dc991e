// The pictures of the user's guide: the window on the demo's own settings,
// as `make run` opens it, with the map loaded, during a search and after it.
// docs/images holds copies of the files this test saves.

#include "MainWindowFixture.h"
#include "harness/AppTestCase.h"

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace user_guide_screenshots_test {

using namespace quenwick;
using namespace quenwick::test;

constexpr int kLoadTimeoutMs = 120000;
// Improvements take the search a number of iterations, not a time: on a
// busy machine that also draws the window in software GL, minutes.
constexpr int kImprovementTimeoutMs = 600000;

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class UserGuideScreenshotsTest : public AppTestCase {
    Q_OBJECT

private slots:
    void theDemoLoadedSearchedAndDone()
    {
        QTemporaryDir demo;
        QVERIFY(run(QStringLiteral(QUENWICK_DEMO_GAME_PROGRAM), {demo.path()}));
        QVERIFY(run(QStringLiteral("sh"),
                    {QStringLiteral(QUENWICK_DEMO_SETTINGS_SCRIPT), demo.path(), QSettings().fileName()}));
        MainWindowFixture& window = MainWindowFixture::fresh();
        app::SearchController& controller = window.controller();
        QCOMPARE(controller.evaluationTargetId(), QStringLiteral("precise-finish-time"));
        QCOMPARE(window.window()->size(), QSize(1420, 820));

        QVERIFY(window.click("loadMapButton"));
        QTRY_VERIFY_WITH_TIMEOUT(window.viewer().loaded() && window.viewer().runCount() > 0, kLoadTimeoutMs);
        window.viewer().setTimeMs(3600);
        QVERIFY(window.saveScreenshot(QStringLiteral("user-guide-map-loaded.png")));

        // The first report is the base script's own run; the next one is faster.
        QSignalSpy improvements(&controller, &app::SearchController::searchImprovement);
        QVERIFY2(window.click("startSearchButton"), qPrintable(controller.validationMessage()));
        QVERIFY(QTest::qWaitFor([&] { return improvements.count() >= 2; }, kImprovementTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(window.inSight("searchMetricsRow"), kLoadTimeoutMs);
        for (const char* name : {"startSearchButton", "stopSearchButton", "searchStatusLabel", "searchProgressBar"}) {
            QVERIFY2(window.inSight(name), name);
        }
        QVERIFY(window.saveScreenshot(QStringLiteral("user-guide-search.png")));

        QVERIFY(window.click("stopSearchButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!controller.running(), kLoadTimeoutMs);
        QQuickItem* result = window.item("searchResultLabel");
        QVERIFY(result != nullptr && result->isVisible());
        // The best run, scrolled into view as a user would.
        auto* flickable = window.property("settingsScroll", "contentItem").value<QQuickItem*>();
        QVERIFY(flickable != nullptr);
        const auto* content = flickable->property("contentItem").value<QQuickItem*>();
        flickable->setProperty("contentY", result->mapToItem(content, QPointF()).y() - 200);
        QVERIFY(window.inSight("searchResultLabel"));
        QVERIFY(window.saveScreenshot(QStringLiteral("user-guide-result.png")));
    }
};

QUENWICK_APP_TEST(UserGuideScreenshotsTest)

}  // namespace user_guide_screenshots_test

#include "UserGuideScreenshotsTest.moc"
