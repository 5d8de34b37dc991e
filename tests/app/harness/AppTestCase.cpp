/*
 * Gives each test function a temporary settings folder between init and cleanup, and collects test
 * classes in one process-wide list that registerAppTest fills.
 */
#include "harness/AppTestCase.h"

#include "harness/AppTestRegistry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtTest/QTest>

namespace quenwick::test {

void AppTestCase::init()
{
    settingsFolder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(settingsFolder_->isValid());
    QSettings::setPath(QSettings::defaultFormat(), QSettings::UserScope, settingsFolder_->path());
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void AppTestCase::cleanup()
{
    settingsFolder_.reset();
}

bool registerAppTest(const char* name, AppTestFactory create)
{
    registeredAppTests().push_back({name, create});
    return true;
}

std::vector<RegisteredAppTest>& registeredAppTests()
{
    // Built on first use, so registrations made during static initialisation of other files find
    // it ready.
    static std::vector<RegisteredAppTest> tests;
    return tests;
}

}  // namespace quenwick::test
