// The ray-traced view's properties as QML sets them: which viewer it takes,
// when a camera change counts, and what each change announces.
#include "harness/AppTestCase.h"

#include "viewer/controller/RaceViewerController.h"
#include "viewer/raytracing/GpuRayTracingView.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace quenwick::viewer;

namespace gpu_ray_tracing_view_test {

// Derived from the controller, so not the controller's own class.
class DerivedViewer : public RaceViewerController {
    Q_OBJECT
};

}  // namespace gpu_ray_tracing_view_test

using namespace gpu_ray_tracing_view_test;

// Each test builds its own view and counts its change signals with a QSignalSpy, so no state
// passes from one test to the next.
class GpuRayTracingViewTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void startsInactiveWithTheDefaultCamera()
    {
        GpuRayTracingView view;
        QVERIFY(view.viewer() == nullptr);
        QVERIFY(!view.active());
        QVERIFY(view.supported());
        QCOMPARE(view.status(), GpuRayTracingView::tracingStatus());
        QCOMPARE(view.cameraPosition(), QVector3D());
        QCOMPARE(view.cameraTarget(), QVector3D());
        QCOMPARE(view.cameraUp(), QVector3D(0, 1, 0));
        QCOMPARE(view.fieldOfView(), 55.0f);
    }

    void takesOnlyTheViewerControllerItself()
    {
        GpuRayTracingView view;
        // The spy is connected before the first set, so its count covers the whole sequence of
        // viewers below.
        QSignalSpy changes(&view, &GpuRayTracingView::viewerChanged);
        RaceViewerController viewer;
        view.setViewer(&viewer);
        QCOMPARE(view.viewer(), &viewer);
        QCOMPARE(changes.count(), 1);
        // Setting the viewer already held must stay silent, so the count remains at 1.
        view.setViewer(&viewer);
        QCOMPARE(changes.count(), 1);

        DerivedViewer derived;
        // The derived viewer is refused, and the refusal also drops the viewer held before: the
        // property goes to null, which counts as the second change.
        view.setViewer(&derived);
        QVERIFY(view.viewer() == nullptr);
        QCOMPARE(changes.count(), 2);
        // Another object while none is held changes nothing.
        QObject other;
        view.setViewer(&other);
        QVERIFY(view.viewer() == nullptr);
        QCOMPARE(changes.count(), 2);
    }

    void aDestroyedViewerIsDropped()
    {
        GpuRayTracingView view;
        {
            // The inner scope destroys the viewer while the view lives on, so a view that kept a
            // plain pointer would hold a dangling one here.
            RaceViewerController viewer;
            view.setViewer(&viewer);
        }
        QVERIFY(view.viewer() == nullptr);
    }

    void cameraChangesBelowTheTolerancesAreIgnored()
    {
        GpuRayTracingView view;
        QSignalSpy changes(&view, &GpuRayTracingView::cameraChanged);
        view.setCameraUp(QVector3D(0.00005f, 1, 0));
        view.setCameraPosition(QVector3D(0, 0.00009f, 0));
        view.setFieldOfView(55.0000001f);
        QCOMPARE(changes.count(), 0);
        // An ignored change is not stored either: had the x of 0.00005 been kept, this comparison
        // would fail.
        QCOMPARE(view.cameraUp(), QVector3D(0, 1, 0));

        // A move of 0.0002 on one axis counts, while the 0.00009 above did not.
        view.setCameraTarget(QVector3D(0, 0, -0.0002f));
        view.setFieldOfView(60.0f);
        view.setCameraPosition(QVector3D(1, 2, 3));
        // Target, field of view and position share one signal, so three accepted changes make
        // three emissions.
        QCOMPARE(changes.count(), 3);
        QCOMPARE(view.cameraTarget(), QVector3D(0, 0, -0.0002f));
        QCOMPARE(view.fieldOfView(), 60.0f);
    }

    void activeAnnouncesOnlyChanges()
    {
        GpuRayTracingView view;
        QSignalSpy changes(&view, &GpuRayTracingView::activeChanged);
        // The view starts inactive, so of these three calls only the second changes anything.
        view.setActive(false);
        view.setActive(true);
        view.setActive(true);
        QCOMPARE(changes.count(), 1);
        QVERIFY(view.active());
    }
};

QUENWICK_APP_TEST(GpuRayTracingViewTest)

#include "GpuRayTracingViewTest.moc"
