/*
 * Keeps a race viewer in step with a search controller through direct Qt connections. One function
 * pushes the base input script and the horizon at once and again on every change signal; the other
 * forwards search improvements and completed searches as they are emitted. Both expect live,
 * non-null objects, and each call adds new connections, so a second call for the same pair would
 * deliver everything twice.
 */
#include "app/startup/ViewerCoupling.h"

#include "app/controller/SearchController.h"
#include "app/results/SearchResultRecords.h"
#include "viewer/controller/RaceViewerController.h"

namespace quenwick::app {

namespace {

void FollowScript(const SearchController* controller, viewer::RaceViewerController* viewer)
{
    viewer->setPreviewInputScript(controller->baseInputScript());
}

// The controller holds the horizon as the user typed it; only an integer
// reaches the viewer, which applies its own range rules.
void FollowHorizon(const SearchController* controller, viewer::RaceViewerController* viewer)
{
    // Text that is not a whole base 10 number, such as "12.5" or an empty field, leaves this
    // false, and the viewer keeps the horizon it had.
    bool isInteger = false;
    const qlonglong horizonMs = controller->simulationHorizonMs().toLongLong(&isInteger, 10);
    if (isInteger) {
        viewer->setSimulationHorizonMs(horizonMs);
    }
}

}  // namespace

QMetaObject::Connection connectViewerToController(SearchController* controller,
                                                  viewer::RaceViewerController* viewer)
{
    // The signals report only later changes, so the current values are pushed by hand first.
    FollowScript(controller, viewer);
    FollowHorizon(controller, viewer);
    // The viewer is the context object, so Qt drops the connection when either side is destroyed
    // and the captured pointers are not used after that.
    QObject::connect(controller, &SearchController::simulationHorizonMsChanged, viewer,
                     [controller, viewer] { FollowHorizon(controller, viewer); });
    // Disconnecting the returned handle stops only the script; the horizon goes on following.
    return QObject::connect(controller, &SearchController::baseInputScriptChanged, viewer,
                            [controller, viewer] { FollowScript(controller, viewer); });
}

void routeSearchResultsToViewer(SearchController* controller, viewer::RaceViewerController* viewer)
{
    QObject::connect(controller, &SearchController::searchImprovement, viewer,
                     [viewer](SearchImprovementPtr improvement) {
                         viewer->addSearchImprovementTrajectory(improvement->packsDirectory, improvement->replayPath,
                                                                improvement->frames, improvement->backendId,
                                                                improvement->searchId,
                                                                improvement->improvementNumber);
                     });
    QObject::connect(controller, &SearchController::searchCompleted, viewer,
                     [viewer](SearchCompletionPtr completion) {
                         viewer->addSearchBestRun(completion->packsDirectory, completion->replayPath,
                                                  completion->frames, completion->bestInputs,
                                                  completion->backendId);
                     });
}

}  // namespace quenwick::app
