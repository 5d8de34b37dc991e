#pragma once

namespace quenwick::app {

// The start-up smoke test's verdict on the log: once watched, every warning,
// critical or fatal message (QML binding and type errors among them) still
// prints but also marks the run failed.
class SmokeTestWarnings {
public:
    static void watch();
    static int count();
};

}  // namespace quenwick::app
