#include "app/startup/ViewerQmlTypes.h"

#include "app/controller/SearchController.h"
#include "app/records/RecordListModel.h"
#include "app/targets/TargetKindList.h"
#include "app/wheel/PanelWheelRedirector.h"
#include "viewer/controller/RaceViewerController.h"
#include "viewer/raytracing/GpuRayTracingView.h"
#include "viewer/timeline/RaceTimelineItem.h"
#include "viewer/whiteboard/WhiteboardCanvasItem.h"

#include <QtQml/QQmlEngine>

namespace quenwick::viewer {

namespace viewer_qml_types_detail {
constexpr const char* kModule = "Quenwick.Viewer";
}  // namespace viewer_qml_types_detail

void registerQmlTypes()
{
    // A function-local static per type: the registration runs once per
    // process however often start-up code or tests call this.
    static const int timeline =
        qmlRegisterType<RaceTimelineItem>(viewer_qml_types_detail::kModule, 1, 0, "RaceTimeline");
    static const int wheel =
        qmlRegisterType<app::PanelWheelRedirector>(viewer_qml_types_detail::kModule, 1, 0, "PanelWheelRedirector");
    static const int canvas =
        qmlRegisterType<WhiteboardCanvasItem>(viewer_qml_types_detail::kModule, 1, 0, "WhiteboardCanvasItem");
    static const int rayTracing =
        qmlRegisterType<GpuRayTracingView>(viewer_qml_types_detail::kModule, 1, 0, "GpuRayTracingView");
    static const int records =
        qmlRegisterType<app::RecordListModel>(viewer_qml_types_detail::kModule, 1, 0, "RecordListModel");
    // The two controllers come from start-up code: QML only names their types,
    // so the window's entry points can declare what they are handed.
    static const int viewerController = qmlRegisterUncreatableType<RaceViewerController>(
        viewer_qml_types_detail::kModule, 1, 0, "RaceViewerController",
        QStringLiteral("The race viewer is made by the program, not by QML."));
    static const int searchController = qmlRegisterUncreatableType<app::SearchController>(
        viewer_qml_types_detail::kModule, 1, 0, "SearchController",
        QStringLiteral("The search controller is made by the program, not by QML."));
    // One list per engine; the engine owns it.
    static const int kinds = qmlRegisterSingletonType<app::TargetKindList>(
        viewer_qml_types_detail::kModule, 1, 0, "TargetKinds",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new app::TargetKindList(); });
    Q_UNUSED(timeline);
    Q_UNUSED(wheel);
    Q_UNUSED(canvas);
    Q_UNUSED(rayTracing);
    Q_UNUSED(records);
    Q_UNUSED(viewerController);
    Q_UNUSED(searchController);
    Q_UNUSED(kinds);
}

}  // namespace quenwick::viewer
