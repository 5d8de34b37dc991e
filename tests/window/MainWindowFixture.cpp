/*
 * Loads the real main window from QML once and lends it to one test after another, because the
 * first frame is slow to draw. The first fresh() builds the window and records how it opened;
 * later calls give it a new controller and viewer and put the recorded view state back. The window
 * holds plain pointers to those two objects, so replacements are bound before the old ones are
 * destroyed. The remaining methods find items by object name and, when one is missing, return
 * null, an invalid value or false.
 */
#include "MainWindowFixture.h"

#include "app/startup/ViewerCoupling.h"
#include "app/startup/ViewerQmlTypes.h"

#include <QtCore/QDir>
#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace quenwick::test {

// Named, not anonymous: the runner compiles in unity batches.
namespace main_window_fixture {

// Ten minutes, as an upper bound: the wait ends as soon as the window is exposed.
constexpr int kFirstFrameTimeoutMs = 600000;
// The viewport's camera rig outlives a controller and a viewer: put back as
// the window opened.
constexpr const char* kCameraRigProperties[] = {"orbitYaw", "orbitPitch", "orbitDistance", "cameraFieldOfView",
                                                "freeCameraPosition"};

// Created on first use and shared by fresh() and closeShared(). Unless closeShared() empties it,
// the window lives until statics are destroyed, after main has returned.
std::unique_ptr<MainWindowFixture>& sharedWindow()
{
    static std::unique_ptr<MainWindowFixture> window;
    return window;
}

// Used for the first window and for each renewal, so every test starts from the same services,
// with an empty list of discovery candidates.
std::unique_ptr<app::SearchController> makeController()
{
    app::SearchControllerServices services;
    services.discoveryCandidates = QStringList();
    return std::make_unique<app::SearchController>(std::move(services));
}

// Taking a QObject pointer makes the variant hold that type whichever class is passed. Ownership
// stays with the caller.
QVariant asObject(QObject* object)
{
    return QVariant::fromValue(object);
}

// Some views copy a value when it changes rather than bind to it (a combo box
// selects its entry): every change signal of a new object brings them level.
void announceEveryProperty(QObject* object)
{
    const QMetaObject* type = object->metaObject();
    for (int index = 0; index < type->propertyCount(); ++index) {
        const QMetaMethod notify = type->property(index).notifySignal();
        // The signal is invoked without arguments, so one that carries a parameter is skipped, as
        // are properties that have no notify signal. The direct connection runs the handlers
        // before invoke returns.
        if (notify.isValid() && notify.parameterCount() == 0) {
            notify.invoke(object, Qt::DirectConnection);
        }
    }
}

}  // namespace main_window_fixture


// The reference stays valid across further calls, which renew the same object, and ends with
// closeShared().
MainWindowFixture& MainWindowFixture::fresh()
{
    std::unique_ptr<MainWindowFixture>& window = main_window_fixture::sharedWindow();
    if (!window) {
        window.reset(new MainWindowFixture());
    } else {
        window->renew();
    }
    return *window;
}

void MainWindowFixture::closeShared()
{
    main_window_fixture::sharedWindow().reset();
}

// Order matters: the two objects are connected, the QML types registered and the initial
// properties set before load(), which creates the window and needs all of them. If loading yields
// no root object or one that isn't a window, the later steps are guarded by the window test and
// record invalid values.
MainWindowFixture::MainWindowFixture()
{
    controller_ = main_window_fixture::makeController();
    viewer_ = std::make_unique<viewer::RaceViewerController>();
    app::connectViewerToController(controller_.get(), viewer_.get());
    app::routeSearchResultsToViewer(controller_.get(), viewer_.get());
    viewer::registerQmlTypes();

    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->setInitialProperties({
        {QStringLiteral("controller"), main_window_fixture::asObject(controller_.get())},
        {QStringLiteral("viewer"), main_window_fixture::asObject(viewer_.get())},
    });
    engine_->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quenwick/Main.qml")));
    if (!engine_->rootObjects().isEmpty()) {
        window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
    }
    // The first frame, drawn as the window is exposed, is the slow one:
    // waited for here, outside the time limits a test function sets itself.
    if (window_ && !QTest::qWaitForWindowExposed(window_, main_window_fixture::kFirstFrameTimeoutMs)) {
        qWarning("the window was not shown");
    }
    if (const QQuickItem* viewport = item("raceViewport")) {
        for (const char* name : main_window_fixture::kCameraRigProperties) {
            initialCameraRig_.insert(QString::fromLatin1(name), viewport->property(name));
        }
    }
    if (const QQuickItem* settings = settingsFlickable()) {
        initialSettingsScroll_ = settings->property("contentY");
    }
    initialRenderMode_ = window_ ? window_->property("renderMode") : QVariant();
    initialRenderModeIndex_ = property("renderModeSelector", "currentIndex");
}

// Builds the new pair first, binds the window to it, and destroys the old pair last. At no point
// does a QML binding see a deleted object.
void MainWindowFixture::renew()
{
    std::unique_ptr<app::SearchController> controller = main_window_fixture::makeController();
    auto viewer = std::make_unique<viewer::RaceViewerController>();
    app::connectViewerToController(controller.get(), viewer.get());
    app::routeSearchResultsToViewer(controller.get(), viewer.get());
    if (window_) {
        // The header's selector sets the mode, not the other way round.
        window_->setProperty("renderMode", initialRenderMode_);
        if (QQuickItem* selector = item("renderModeSelector")) {
            selector->setProperty("currentIndex", initialRenderModeIndex_);
        }
        window_->setProperty("controller", main_window_fixture::asObject(controller.get()));
        window_->setProperty("viewer", main_window_fixture::asObject(viewer.get()));
        main_window_fixture::announceEveryProperty(controller.get());
        main_window_fixture::announceEveryProperty(viewer.get());
        // Takes the keyboard focus from whatever item the previous test left it on. The content
        // item is passed over, as it is the window's root and not a control.
        if (QQuickItem* focused = window_->activeFocusItem(); focused && focused != window_->contentItem()) {
            focused->setFocus(false);
        }
        if (QQuickItem* viewport = item("raceViewport")) {
            // Called before the recorded rig is written, so the recorded values have the last
            // word.
            QMetaObject::invokeMethod(viewport, "resetCameraFocus");
            for (auto value = initialCameraRig_.cbegin(); value != initialCameraRig_.cend(); ++value) {
                viewport->setProperty(value.key().toLatin1().constData(), value.value());
            }
        }
        if (QQuickItem* settings = settingsFlickable()) {
            settings->setProperty("contentY", initialSettingsScroll_);
        }
    }
    // After the swaps the locals hold the old pair. The old viewer goes before the old controller
    // it was connected to, the same order as in the destructor.
    std::swap(viewer, viewer_);
    std::swap(controller, controller_);
    viewer.reset();
    controller.reset();
}

MainWindowFixture::~MainWindowFixture()
{
    // The entry function's order: the engine, then the viewer, then the controller.
    engine_.reset();
    // Safe to destroy here because the engine, gone by now, owned the QML objects that pointed to
    // the viewer and the controller.
    viewer_.reset();
    controller_.reset();
}

// The scroll position belongs to the scroll view's inner content item, not to the named item
// itself, so it is reached through that property.
QQuickItem* MainWindowFixture::settingsFlickable() const
{
    const QQuickItem* scroll = item("settingsScroll");
    return scroll ? scroll->property("contentItem").value<QQuickItem*>() : nullptr;
}

QQuickItem* MainWindowFixture::item(const char* objectName) const
{
    return window_ ? window_->findChild<QQuickItem*>(QString::fromLatin1(objectName)) : nullptr;
}

// An unknown item and an unknown property both give an invalid variant.
QVariant MainWindowFixture::property(const char* objectName, const char* name) const
{
    const QQuickItem* found = item(objectName);
    return found ? found->property(name) : QVariant();
}

// True when the whole item lies within the window: in a window 800 wide, an item at x = 790 with
// width 20 ends at 810 and gives false. An item of zero size also gives false, since QRectF
// contains no null rectangle.
bool MainWindowFixture::inSight(const char* objectName) const
{
    const QQuickItem* found = item(objectName);
    if (!found || !found->isVisible()) {
        return false;
    }
    const QRectF shown(0, 0, window_->width(), window_->height());
    return shown.contains(found->mapRectToScene(QRectF(0, 0, found->width(), found->height())));
}

// Emits the signal directly instead of sending mouse events, so position and visibility play no
// part. Returns false for a missing or disabled item and for one without a clicked signal that
// takes no arguments.
bool MainWindowFixture::click(const char* objectName) const
{
    QQuickItem* button = item(objectName);
    return button && button->isEnabled() && QMetaObject::invokeMethod(button, "clicked");
}

// Writes a picture just when the environment variable names a folder, which is created if needed;
// otherwise it returns false. The file name's extension chooses the image format.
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
