#pragma once

#include "app/controller/SearchController.h"
#include "viewer/controller/RaceViewerController.h"

#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <memory>

namespace quenwick::test {

// The program's window as the entry function makes it: the real controller
// (searching no disk for the game) and viewer, coupled, behind Main.
class MainWindowFixture {
public:
    MainWindowFixture();
    ~MainWindowFixture();

    app::SearchController& controller() { return *controller_; }
    viewer::RaceViewerController& viewer() { return *viewer_; }
    QQuickWindow* window() const { return window_; }
    // The item of that object name, or null.
    QQuickItem* item(const char* objectName) const;
    QVariant property(const char* objectName, const char* name) const;
    // Emits the button's clicked signal, as a press and release would.
    bool click(const char* objectName) const;
    // Saves the window's picture where the build keeps screenshots.
    bool saveScreenshot(const QString& fileName) const;

private:
    std::unique_ptr<app::SearchController> controller_;
    std::unique_ptr<viewer::RaceViewerController> viewer_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QQuickWindow* window_ = nullptr;
};

}  // namespace quenwick::test
