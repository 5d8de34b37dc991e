#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <cstdio>

// A QtTest main for the debugger's suites: offscreen, and settings in a
// folder of the run's own, so no test sees another's breakpoints.
#define QUENWICK_DEBUGGER_TEST_MAIN(TestClass)                                            \
    int main(int argc, char** argv)                                                       \
    {                                                                                     \
        QTemporaryDir home;                                                               \
        if (!home.isValid()) {                                                            \
            std::fprintf(stderr, "cannot make the test's settings folder\n");            \
            return 1;                                                                     \
        }                                                                                 \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));                      \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                          \
        QCoreApplication application(argc, argv);                                         \
        QCoreApplication::setOrganizationName(QStringLiteral("QuenwickTests"));           \
        QCoreApplication::setApplicationName(QStringLiteral(#TestClass));                 \
        TestClass test;                                                                   \
        return QTest::qExec(&test, argc, argv);                                           \
    }
