#pragma once

#include "app/controller/SearchController.h"
#include "viewer/controller/RaceViewerController.h"

#include <QtCore/QVariantMap>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <memory>

namespace quenwick::test {

// The program's window as the entry function makes it: the real controller
// (searching no disk for the game) and viewer, coupled, behind Main.
//
// One window serves the whole run, so its 3D shaders are compiled in software
// GL once. Each test function takes it with `fresh()`, which hands the window
// a new controller and viewer and puts the render mode, the camera rig and
// the settings panel's scroll back, so a function sees the window as the
// program opens it.
class MainWindowFixture {
public:
    // The window, opened on first use, coupled to a new controller and viewer
    // made under the current settings; the old pair is destroyed.
    static MainWindowFixture& fresh();
    // Closes the window; the runner calls it before the application ends.
    static void closeShared();

    ~MainWindowFixture();

    app::SearchController& controller() { return *controller_; }
    viewer::RaceViewerController& viewer() { return *viewer_; }
    QQuickWindow* window() const { return window_; }
    // The item of that object name, or null.
    QQuickItem* item(const char* objectName) const;
    QVariant property(const char* objectName, const char* name) const;
    // Visible and shown whole in the window, with no scrolling.
    bool inSight(const char* objectName) const;
    // Emits the button's clicked signal, as a press and release would.
    bool click(const char* objectName) const;
    // Saves the window's picture where the build keeps screenshots.
    bool saveScreenshot(const QString& fileName) const;

private:
    MainWindowFixture();
    // Couples a new controller and viewer to the window, then destroys the
    // old pair, the viewer first, as the entry function does.
    void renew();
    // The settings panel's scrolled content, or null.
    QQuickItem* settingsFlickable() const;

    std::unique_ptr<app::SearchController> controller_;
    std::unique_ptr<viewer::RaceViewerController> viewer_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QQuickWindow* window_ = nullptr;
    QVariantMap initialCameraRig_;
    QVariant initialSettingsScroll_;
    QVariant initialRenderMode_;
    QVariant initialRenderModeIndex_;
};

}  // namespace quenwick::test
