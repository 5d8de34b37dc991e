#pragma once

#include "app/settings/SettingsStorage.h"
#include "support/qt/QtTestEnvironment.h"
#include "viewer/whiteboard/WhiteboardBoard.h"
#include "viewer/whiteboard/WhiteboardModel.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

namespace quenwick::test {

// Text fitting depends on the font: every suite paints with one family.
bool PinWhiteboardTestFont();

// Run by every test function's init(): empties the default settings, so the
// function starts without boards, and makes any warning fail it.
void PrepareWhiteboardTest();

// Empties the default settings.
void ClearWhiteboardSettings();

// A capture map the model accepts: a 1024 x 576 canvas, the camera 20 units
// from the origin.
QVariantMap WhiteboardTestCapture();

// A model with the map "key" / "Map" loaded, drawing mode on.
std::unique_ptr<viewer::WhiteboardModel> ActiveWhiteboardOnMap();

// Draws one rectangle from (x0, y0) to (x1, y1) with the rectangle tool.
void DrawWhiteboardRectangle(viewer::WhiteboardModel& model, double x0, double y0, double x1, double y1);

// A board with one item of each type, inside every limit.
viewer::WhiteboardBoard SampleWhiteboardBoard();

// Every field of two boards, doubles bit for bit; item ids are not compared
// (a read gives every item a new one).
void CompareWhiteboardBoards(const viewer::WhiteboardBoard& read, const viewer::WhiteboardBoard& written);

}  // namespace quenwick::test

// A QtTest main: offscreen, settings and runtime folders of the run's own,
// the pinned font.
#define QUENWICK_WHITEBOARD_TEST_MAIN(TestClass)                                      \
    int main(int argc, char** argv)                                                   \
    {                                                                                 \
        QTemporaryDir home;                                                           \
        if (!home.isValid() || !quenwick::test::PrepareQtTestEnvironment(home)) {     \
            std::fprintf(stderr, "cannot prepare the test's settings folders\n");    \
            return 1;                                                                 \
        }                                                                             \
        QGuiApplication application(argc, argv);                                     \
        QCoreApplication::setOrganizationName(QStringLiteral("QuenwickTests"));       \
        QCoreApplication::setApplicationName(QStringLiteral(#TestClass));             \
        if (!quenwick::app::InstallApplicationSettings().isEmpty()) {                 \
            std::fprintf(stderr, "the test's settings folder is unusable\n");         \
            return 1;                                                                 \
        }                                                                             \
        if (!quenwick::test::PinWhiteboardTestFont()) {                               \
            std::fprintf(stderr, "the test font (DejaVu Sans) is not installed\n");  \
            return 1;                                                                 \
        }                                                                             \
        TestClass test;                                                               \
        return QTest::qExec(&test, argc, argv);                                       \
    }
