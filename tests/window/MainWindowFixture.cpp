#include "MainWindowFixture.h"

#include "app/startup/ViewerCoupling.h"
#include "viewer/registration/ViewerQmlTypes.h"

#include <QtCore/QDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>

namespace quenwick::test {

MainWindowFixture::MainWindowFixture()
{
    app::SearchControllerServices services;
    services.discoveryCandidates = QStringList();
    controller_ = std::make_unique<app::SearchController>(std::move(services));
    viewer_ = std::make_unique<viewer::RaceViewerController>();
    app::connectViewerToController(controller_.get(), viewer_.get());
    app::routeSearchResultsToViewer(controller_.get(), viewer_.get());
    viewer::registerQmlTypes();

    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->setInitialProperties({
        {QStringLiteral("controller"), QVariant::fromValue(static_cast<QObject*>(controller_.get()))},
        {QStringLiteral("viewer"), QVariant::fromValue(static_cast<QObject*>(viewer_.get()))},
    });
    engine_->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quenwick/Main.qml")));
    if (!engine_->rootObjects().isEmpty()) {
        window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
    }
}

MainWindowFixture::~MainWindowFixture()
{
    // The entry function's order: the engine, then the viewer, then the controller.
    engine_.reset();
    viewer_.reset();
    controller_.reset();
}

QQuickItem* MainWindowFixture::item(const char* objectName) const
{
    return window_ ? window_->findChild<QQuickItem*>(QString::fromLatin1(objectName)) : nullptr;
}

QVariant MainWindowFixture::property(const char* objectName, const char* name) const
{
    const QQuickItem* found = item(objectName);
    return found ? found->property(name) : QVariant();
}

bool MainWindowFixture::click(const char* objectName) const
{
    QQuickItem* button = item(objectName);
    return button && button->isEnabled() && QMetaObject::invokeMethod(button, "clicked");
}

bool MainWindowFixture::saveScreenshot(const QString& fileName) const
{
    const QString folder = qEnvironmentVariable("QUENWICK_SCREENSHOT_DIR");
    if (!window_ || folder.isEmpty() || !QDir().mkpath(folder)) {
        return false;
    }
    const QImage picture = window_->grabWindow();
    return !picture.isNull() && picture.save(QDir(folder).filePath(fileName));
}

}  // namespace quenwick::test
