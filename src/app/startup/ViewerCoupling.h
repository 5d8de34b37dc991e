#pragma once

#include <QtCore/QMetaObject>

namespace quenwick::viewer {
class RaceViewerController;
}

namespace quenwick::app {

class SearchController;

// Makes the viewer follow the controller's base input script and simulation
// horizon, now and on every change; nothing flows back. Returns the last
// connection made (the script's).
QMetaObject::Connection connectViewerToController(SearchController* controller,
                                                  viewer::RaceViewerController* viewer);

// Hands every improvement and every completed search to the viewer.
void routeSearchResultsToViewer(SearchController* controller, viewer::RaceViewerController* viewer);

}  // namespace quenwick::app
