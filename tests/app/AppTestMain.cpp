// The application's test runner: `quenwick_app_tests <class> [QtTest
// arguments]` runs one test class (CTest registers one test per class), and
// without arguments every class. The run gets settings and runtime folders
// of its own and the offscreen platform unless told otherwise.

#include "support/AppTestRegistry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <cstdio>
#include <cstring>

namespace {

bool prepareEnvironment(const QTemporaryDir& home)
{
    const QString config = home.filePath(QStringLiteral("config"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(config) || !QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        return false;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid() || !prepareEnvironment(home)) {
        std::fprintf(stderr, "cannot prepare the test's settings folders\n");
        return 1;
    }
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("QuenwickTests"));
    QGuiApplication::setApplicationName(QStringLiteral("Quenwick"));

    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    // QtTest sees the program name and whatever follows the class name.
    std::vector<char*> arguments{argv[0]};
    for (int index = only ? 2 : 1; index < argc; ++index) {
        arguments.push_back(argv[index]);
    }

    int failures = 0;
    bool found = false;
    for (const auto& test : quenwick::test::registeredAppTests()) {
        if (only && std::strcmp(only, test.name) != 0) {
            continue;
        }
        found = true;
        const auto object = test.create();
        failures += QTest::qExec(object.get(), static_cast<int>(arguments.size()), arguments.data());
    }
    if (!found) {
        std::fprintf(stderr, "no test class named %s\n", only);
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
