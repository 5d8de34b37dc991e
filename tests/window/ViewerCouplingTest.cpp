// The viewer follows the controller's base input script and horizon; only a
// whole number reaches it, and nothing flows back.

#include "app/controller/SearchController.h"
#include "app/startup/ViewerCoupling.h"
#include "harness/AppTestCase.h"
#include "viewer/controller/RaceViewerController.h"
#include "app/startup/ViewerQmlTypes.h"

#include <QtQml/QQmlEngine>
#include <QtQml/QQmlComponent>
#include <QtTest/QTest>

namespace viewer_coupling_test {

using namespace quenwick;

// Joins a SearchController to a RaceViewerController with connectViewerToController and compares
// the two sides after a change. The horizon text is set either before the join, so that joining
// has to carry it over, or after it, so that the change signal has to. The script is tried in both
// orders on one pair and then written on the viewer's side. The controller is created before the
// viewer, so the viewer is destroyed first. The last test uses neither and creates the QML item
// types instead.
std::unique_ptr<app::SearchController> makeController()
{
    app::SearchControllerServices services;
    services.discoveryCandidates = QStringList();
    return std::make_unique<app::SearchController>(std::move(services));
}

class ViewerCouplingTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void theHorizonReachesTheViewerOnlyAsAWholeNumber_data()
    {
        QTest::addColumn<QString>("horizon");
        QTest::addColumn<bool>("taken");
        QTest::newRow("aligned") << "6000" << true;
        // 6005 parses as an integer and is still expected to be refused, so parsing alone does not
        // get a value through.
        QTest::newRow("not aligned") << "6005" << false;
        QTest::newRow("not a number") << "six seconds" << false;
        QTest::newRow("empty") << "" << false;
    }

    void theHorizonReachesTheViewerOnlyAsAWholeNumber()
    {
        QFETCH(QString, horizon);
        QFETCH(bool, taken);
        // At start-up: the controller already holds the text.
        {
            const auto controller = makeController();
            controller->setSimulationHorizonMs(horizon);
            viewer::RaceViewerController viewer;
            // Read ahead of the join, because joining may itself change the horizon. For a refused
            // text this value has to survive.
            const qlonglong before = viewer.simulationHorizonMs();
            app::connectViewerToController(controller.get(), &viewer);
            QCOMPARE(viewer.simulationHorizonMs(), taken ? horizon.toLongLong() : before);
        }
        // On a later change.
        {
            const auto controller = makeController();
            viewer::RaceViewerController viewer;
            app::connectViewerToController(controller.get(), &viewer);
            // Read after the join this time, so a refused text is compared with what the viewer
            // held just before the change.
            const qlonglong before = viewer.simulationHorizonMs();
            controller->setSimulationHorizonMs(horizon);
            QCOMPARE(viewer.simulationHorizonMs(), taken ? horizon.toLongLong() : before);
            // The controller keeps the text as it was set, even one the viewer refused, such as
            // "six seconds".
            QCOMPARE(controller->simulationHorizonMs(), horizon);
        }
    }

    void everyScriptChangeReachesThePreviewAndNothingFlowsBack()
    {
        const auto controller = makeController();
        controller->setBaseInputScript(QStringLiteral("0.00 press up"));
        viewer::RaceViewerController viewer;
        app::connectViewerToController(controller.get(), &viewer);
        QCOMPARE(viewer.previewInputScript(), QStringLiteral("0.00 press up"));

        controller->setBaseInputScript(QStringLiteral("0.00 press up\n1.00 release up"));
        QCOMPARE(viewer.previewInputScript(), QStringLiteral("0.00 press up\n1.00 release up"));

        viewer.setPreviewInputScript(QStringLiteral("0.50 press down"));
        QCOMPARE(controller->baseInputScript(), QStringLiteral("0.00 press up\n1.00 release up"));
    }

    void theItemTypesAreCreatableAfterRepeatedRegistration()
    {
        viewer::registerQmlTypes();
        viewer::registerQmlTypes();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The three types sit in one document, so one that cannot be created makes create() return
        // null, and errorString() then gives the reason.
        component.setData("import Quenwick.Viewer\nRaceTimeline { PanelWheelRedirector {} WhiteboardCanvasItem {} }",
                          QUrl());
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item != nullptr, qPrintable(component.errorString()));
    }
};

QUENWICK_APP_TEST(ViewerCouplingTest)

}  // namespace viewer_coupling_test

#include "ViewerCouplingTest.moc"
