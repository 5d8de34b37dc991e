#pragma once

#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace quenwick::test {

// The base of every application test: each test function gets settings of
// its own in a fresh folder, so no test reads the user's settings or what
// another test wrote, and any warning fails the function.
class AppTestCase : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<QTemporaryDir> settingsFolder_;
};

using AppTestFactory = std::unique_ptr<QObject> (*)();

// Registers a test class under its name; the runner runs one class named on
// its command line, or all of them.
bool registerAppTest(const char* name, AppTestFactory create);

}  // namespace quenwick::test

#define QUENWICK_APP_TEST(Class)                                                                  \
    namespace {                                                                                   \
    const bool Class##Registered = quenwick::test::registerAppTest(                               \
        #Class, []() -> std::unique_ptr<QObject> { return std::make_unique<Class>(); });          \
    }
