// The window's test runner: `quenwick_window_tests <class> [QtTest
// arguments]` runs one test class, without arguments every class. The run
// gets settings and runtime folders of its own; every test function gets its
// own settings too (the application harness's test case). The classes share
// one window, which the runner closes before the application ends.

#include "MainWindowFixture.h"
#include "app/settings/SettingsStorage.h"
#include "harness/AppTestRegistry.h"
#include "support/qt/QtTestEnvironment.h"

#include <QtCore/QTemporaryDir>
#include <QtQuickControls2/QQuickStyle>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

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
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QuenwickTests"));
    QApplication::setApplicationName(QStringLiteral("Quenwick"));
    if (!quenwick::app::InstallApplicationSettings().isEmpty()) {
        std::fprintf(stderr, "the test's settings folder holds an unusable settings file\n");
        return 1;
    }

    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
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
    quenwick::test::MainWindowFixture::closeShared();
    if (!found) {
        std::fprintf(stderr, "no test class named %s\n", only);
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
