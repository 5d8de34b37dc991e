// The Qt Quick Test runner of the QML module. Every run gets its own settings
// and runtime folders, runs on the offscreen platform unless told otherwise,
// and fails on any QML warning: inside a test function the warning fails that
// function, and a warning anywhere else fails the run.

#include "QmlWarningGuard.h"
#include "support/qt/QtTestEnvironment.h"
#include "viewer/debugger/SimulationDebuggerModel.h"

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
  void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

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
  }

  void cleanupTestCase() { unavailableDebugger_.reset(); }

 private:
  quenwick::test::QmlWarningGuard guard_;
  std::unique_ptr<quenwick::viewer::SimulationDebuggerModel> unavailableDebugger_;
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
