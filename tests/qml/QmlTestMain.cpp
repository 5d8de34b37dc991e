// The Qt Quick Test runner of the QML module. Every run gets its own settings
// and runtime folders, runs on the offscreen platform unless told otherwise,
// and fails on any QML warning: inside a test function the warning fails that
// function, and a warning anywhere else fails the run.

#include "QmlWarningGuard.h"
#include "app/controller/SearchController.h"
#include "support/qt/QtTestEnvironment.h"
#include "viewer/debugger/SimulationDebuggerModel.h"
#include "app/startup/ViewerQmlTypes.h"
#include "viewer/whiteboard/WhiteboardModel.h"

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuickControls2/QQuickStyle>
#include <QtQuickTest/quicktest.h>

#include <cstdio>
#include <memory>

namespace {

class QmlTestSetup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // The program's item types: the viewport draws through the ray-traced view.
    quenwick::viewer::registerQmlTypes();
    // The real model for the overlay's tests; each run has settings of its own.
    qmlRegisterType<quenwick::viewer::WhiteboardModel>("QuenwickTest.Whiteboard", 1, 0, "WhiteboardModel");
  }

  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->rootContext()->setContextProperty(QStringLiteral("warningGuard"), &guard_);
    engine->rootContext()->setContextProperty(QStringLiteral("screenshotDirectory"),
                                              qEnvironmentVariable("QUENWICK_SCREENSHOT_DIR"));
    // The embedded tree without the programs a session needs.
    quenwick::viewer::SimulationDebuggerTools tools = quenwick::viewer::DefaultSimulationDebuggerTools();
    tools.terminalBridgePath.clear();
    unavailableDebugger_ = std::make_unique<quenwick::viewer::SimulationDebuggerModel>(tools, nullptr);
    engine->rootContext()->setContextProperty(QStringLiteral("unavailableSimulationDebugger"),
                                              unavailableDebugger_.get());
    // The real controller, for the pages bound to it; it searches no disk.
    quenwick::app::SearchControllerServices services;
    services.discoveryCandidates = QStringList();
    searchController_ = std::make_unique<quenwick::app::SearchController>(std::move(services));
    engine->rootContext()->setContextProperty(QStringLiteral("searchController"), searchController_.get());
  }

  void cleanupTestCase() {
    unavailableDebugger_.reset();
    searchController_.reset();
  }

 private:
  quenwick::test::QmlWarningGuard guard_;
  std::unique_ptr<quenwick::viewer::SimulationDebuggerModel> unavailableDebugger_;
  std::unique_ptr<quenwick::app::SearchController> searchController_;
};

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  if (!home.isValid() || !quenwick::test::PrepareQtTestEnvironment(home)) {
    std::fprintf(stderr, "cannot prepare the test's settings folders\n");
    return 1;
  }
  quenwick::test::QmlWarningGuard::WatchOutsideTests();
  QmlTestSetup setup;
  const int failures = quick_test_main_with_setup(argc, argv, "quenwick_qml", QUICK_TEST_SOURCE_DIR, &setup);
  return quenwick::test::QmlWarningGuard::Verdict(failures);
}

#include "QmlTestMain.moc"
