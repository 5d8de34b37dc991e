// The application's test runner: `quenwick_app_tests <class> [QtTest
// arguments]` runs one test class (CTest registers one test per class), and
// without arguments every class. The run gets settings and runtime folders
// of its own and the offscreen platform unless told otherwise.

#include "app/settings/SettingsStorage.h"
#include "harness/AppTestRegistry.h"
#include "support/qt/QtTestEnvironment.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid() || !quenwick::test::PrepareQtTestEnvironment(home)) {
        std::fprintf(stderr, "cannot prepare the test's settings folders\n");
        return 1;
    }
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("QuenwickTests"));
    QGuiApplication::setApplicationName(QStringLiteral("Quenwick"));
    if (!quenwick::app::InstallApplicationSettings().isEmpty()) {
        std::fprintf(stderr, "the test's settings folder holds an unusable settings file\n");
        return 1;
    }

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
