/*
 * Chains two Qt message handlers that turn QML warnings into failures. WatchOutsideTests has to
 * run first and install later, so that each handler passes messages on to the one it replaced.
 * Both set strayWarning for warnings outside test functions, and Verdict reads it after the run.
 */
#include "QmlWarningGuard.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include <atomic>
#include <cstdio>

namespace quenwick::test {

namespace {

QtMessageHandler defaultHandler = nullptr;
QtMessageHandler testLogHandler = nullptr;
// Atomic because Qt may call a message handler from any thread.
std::atomic<bool> strayWarning{false};
std::atomic<bool> installed{false};

bool IsWarning(QtMsgType type) { return type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg; }

void HandleOutsideTests(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (IsWarning(type)) {
    strayWarning = true;
  }
  defaultHandler(type, context, message);
}

void HandleDuringTests(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!IsWarning(type)) {
    testLogHandler(type, context, message);
    return;
  }
  const char* function = QTest::currentTestFunction();
  if (function == nullptr || *function == '\0') {
    strayWarning = true;
    testLogHandler(type, context, message);
    return;
  }
  // Armed for this message only: Qt Test checks its expected messages first
  // and drops the pattern when the test function ends. Critical messages go
  // on as warnings so the same rule fails them.
  QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
  testLogHandler(type == QtFatalMsg ? type : QtWarningMsg, context, message);
}

}  // namespace

void QmlWarningGuard::WatchOutsideTests() { defaultHandler = qInstallMessageHandler(HandleOutsideTests); }

void QmlWarningGuard::install() {
  // Only the first call installs. A second would store HandleDuringTests as its own next handler,
  // and each message would then recurse without end.
  if (installed.exchange(true)) {
    return;
  }
  testLogHandler = qInstallMessageHandler(HandleDuringTests);
}

int QmlWarningGuard::Verdict(int failures) {
  // Without the guard, a warning could pass unseen, so a run with 0 failures still returns 1.
  if (!installed) {
    std::fprintf(stderr, "FAIL: no test case installed the QML warning guard (derive test cases from QuenwickTestCase)\n");
    return failures > 0 ? failures : 1;
  }
  if (strayWarning) {
    std::fprintf(stderr, "FAIL: QML warnings outside test functions (see the log above)\n");
    return failures > 0 ? failures : 1;
  }
  return failures;
}

}  // namespace quenwick::test
