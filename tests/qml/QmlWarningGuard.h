#pragma once

#include <QtCore/QObject>

namespace quenwick::test {

// Turns QML warnings into test failures. Qt Test logs messages through its own
// handler once the first test case starts, so the test cases call `install()`
// then to put ours in front of it: inside a test function every warning (and
// critical message) fails that function unless the test expects it through
// ignoreWarning(). Messages outside test functions, before logging starts or
// after it, are counted and fail the run in `Verdict`.
class QmlWarningGuard : public QObject {
  Q_OBJECT

 public:
  static void WatchOutsideTests();
  Q_INVOKABLE void install();
  static int Verdict(int failures);
};

}  // namespace quenwick::test
