// The window program: the search controller and the race viewer, coupled,
// behind the QML module's Main. Everything runs on the main thread.

#include "app/controller/SearchController.h"
#include "app/settings/SettingsStorage.h"
#include "app/startup/SmokeTestWarnings.h"
#include "app/startup/ViewerCoupling.h"
#include "viewer/controller/RaceViewerController.h"
#include "app/startup/ViewerQmlTypes.h"

#include <QtCore/QStringLiteral>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtGui/QIcon>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuickControls2/QQuickStyle>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <utility>

namespace {

const QString kSmokeTestSwitch = QStringLiteral("--qml-smoke-test");

// Qt 6.4 has no loadFromModule: the module's files sit on the engine's
// default import path in the resources, so Main is loaded by its URL.
const QUrl kMainUrl(QStringLiteral("qrc:/qt-project.org/imports/Quenwick/Main.qml"));

bool WantsSmokeTest(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (kSmokeTestSwitch == QString::fromLocal8Bit(argv[i])) {
            return true;
        }
    }
    return false;
}

void SetApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quenwick"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quenwick.app"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenwick"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.2.2"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quenwick.svg")));
}

int RunWindow(QApplication& application)
{
    quenwick::app::SearchControllerServices services;
    services.startupNotice = quenwick::app::InstallApplicationSettings();
    quenwick::app::SearchController controller(std::move(services));
    quenwick::viewer::RaceViewerController viewer;
    quenwick::app::connectViewerToController(&controller, &viewer);
    quenwick::app::routeSearchResultsToViewer(&controller, &viewer);
    quenwick::viewer::registerQmlTypes();

    int result = 0;
    {
        QQmlApplicationEngine engine;
        // Plain QObject pointers: QML reaches both through the meta-object
        // system, not through registered types.
        engine.setInitialProperties({
            {QStringLiteral("controller"), QVariant::fromValue(static_cast<QObject*>(&controller))},
            {QStringLiteral("viewer"), QVariant::fromValue(static_cast<QObject*>(&viewer))},
        });
        QObject::connect(
            &engine, &QQmlApplicationEngine::objectCreationFailed, &application,
            [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        engine.load(kMainUrl);
        if (QCoreApplication::arguments().contains(kSmokeTestSwitch)) {
            QTimer::singleShot(0, &application, [] { QCoreApplication::quit(); });
        }
        result = QApplication::exec();
    }
    // The engine is gone; the viewer goes before the controller.
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    // Checked before the application exists so that its own start-up
    // messages count too.
    const bool smokeTest = WantsSmokeTest(argc, argv);
    if (smokeTest) {
        quenwick::app::SmokeTestWarnings::watch();
    }
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QApplication application(argc, argv);
    SetApplicationIdentity();

    const int result = RunWindow(application);
    if (smokeTest && result == 0 && quenwick::app::SmokeTestWarnings::count() > 0) {
        std::fprintf(stderr, "smoke test failed: %d warnings (see above)\n", quenwick::app::SmokeTestWarnings::count());
        return 1;
    }
    return result;
}
