// The wheel over the settings panel scrolls the panel, or the scrollable
// list under the pointer, and never reaches the panel's other controls.

#include "app/wheel/PanelWheelRedirector.h"
#include "harness/AppTestCase.h"

#include <QtGui/QWheelEvent>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <memory>

namespace panel_wheel_redirector_test {

using quenwick::app::PanelWheelRedirector;

// A 300 x 400 panel whose content is 2000 high, with a list at y 100 to 200
// (content 500 high) inside a clipping frame that hides its lower half.
constexpr auto kPanel = R"qml(
import QtQuick
Item {
    width: 300; height: 400
    Flickable {
        objectName: "panel"
        anchors.fill: parent
        contentHeight: 2000
        Item {
            objectName: "frame"
            y: 100; width: 300; height: 50
            clip: true
            Flickable {
                objectName: "list"
                width: 300; height: 100
                contentHeight: 500
            }
        }
    }
}
)qml";

// Holds one panel in a window with the redirector over it. Each test builds its own, so scroll
// positions never carry over from one test to the next.
class Scene {
public:
    // If the QML does not load, the constructor stops early and leaves the item pointers null,
    // which the first test checks.
    Scene()
    {
        QQmlComponent component(&engine);
        component.setData(kPanel, QUrl());
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!root) {
            return;
        }
        // Sets only the visual parent, which brings the items into the window. The unique_ptr
        // still owns the root.
        root->setParentItem(window.contentItem());
        panel = root->findChild<QQuickItem*>("panel");
        list = root->findChild<QQuickItem*>("list");
        frame = root->findChild<QQuickItem*>("frame");
        // Made a child of the root, which deletes it, so the plain pointer needs no cleanup. It is
        // sized by hand to cover the same 300 x 400 area as the panel.
        redirector = new PanelWheelRedirector(root.get());
        redirector->setWidth(300);
        redirector->setHeight(400);
        redirector->setFlickable(panel);
    }

    // One wheel event at the window position; answers whether it was taken.
    bool wheel(QPointF at, QPoint angleDelta, QPoint pixelDelta = {})
    {
        QWheelEvent event(at, window.mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent() delivers before it returns, so a test may read contentY on the next line.
        // The event counts as taken only if it was both handled and left accepted.
        return QCoreApplication::sendEvent(&window, &event) && event.isAccepted();
    }

    double contentY(QQuickItem* item) const { return item->property("contentY").toDouble(); }

    // Members are destroyed in reverse order: the root and its items go first, then the window,
    // and the engine that created the items last. Keep this order when adding members.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    // This and the pointers below refer to items in the root's tree and are valid only as long as
    // the root.
    QQuickItem* panel = nullptr;
    QQuickItem* list = nullptr;
    QQuickItem* frame = nullptr;
    PanelWheelRedirector* redirector = nullptr;
};

// Qt gives wheel angles in eighths of a degree, and a usual notch is 15 degrees, hence 120. A
// positive value turns the wheel up and lowers contentY.
const QPoint kNotchUp(0, 120);
const QPoint kNotchDown(0, -120);

class PanelWheelRedirectorTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void aNotchScrollsThePanel()
    {
        Scene scene;
        QVERIFY(scene.panel && scene.list);
        scene.panel->setProperty("contentY", 300.0);
        // One notch moves 120 pixels: 300 becomes 180. Two more would reach -60 and stop at 0, and
        // a notch down then gives 120.
        QVERIFY(scene.wheel({150, 300}, kNotchUp));
        QCOMPARE(scene.contentY(scene.panel), 180.0);
        QVERIFY(scene.wheel({150, 300}, kNotchUp));
        QVERIFY(scene.wheel({150, 300}, kNotchUp));
        QCOMPARE(scene.contentY(scene.panel), 0.0);
        QVERIFY(scene.wheel({150, 300}, kNotchDown));
        QCOMPARE(scene.contentY(scene.panel), 120.0);
    }

    void aTouchpadStepIsScaled()
    {
        Scene scene;
        scene.panel->setProperty("contentY", 100.0);
        // The angle is zero and only the pixel delta counts. Ten pixels are scaled by 2.5, so 100
        // becomes 75.
        QVERIFY(scene.wheel({150, 300}, {0, 0}, {0, 10}));
        QCOMPARE(scene.contentY(scene.panel), 75.0);
    }

    void shortContentStaysAtTheTop()
    {
        Scene scene;
        // The content is now shorter than the 400 high panel, so its scroll range would be 100 -
        // 400 = -300. The lower limit of 0 has to win, even over the 40 set next.
        scene.panel->setProperty("contentHeight", 100.0);
        scene.panel->setProperty("contentY", 40.0);
        QVERIFY(scene.wheel({150, 300}, kNotchDown));
        QCOMPARE(scene.contentY(scene.panel), 0.0);
    }

    void theListUnderThePointerScrollsFirst()
    {
        Scene scene;
        // y 120 lies inside the frame, which spans 100 to 150. The list can scroll by 500 - 100 =
        // 400, so it takes the whole notch and the panel stays.
        QVERIFY(scene.wheel({150, 120}, kNotchDown));
        QCOMPARE(scene.contentY(scene.list), 120.0);
        QCOMPARE(scene.contentY(scene.panel), 0.0);
        // Below the frame the list is clipped away: the panel scrolls.
        QVERIFY(scene.wheel({150, 170}, kNotchDown));
        QCOMPARE(scene.contentY(scene.list), 120.0);
        QCOMPARE(scene.contentY(scene.panel), 120.0);
    }

    void aListThatFitsOrIsLockedLeavesTheWheelToThePanel_data()
    {
        QTest::addColumn<double>("contentHeight");
        QTest::addColumn<bool>("interactive");
        // The list is 100 high, so only 0.5 pixel is left to scroll, too little to count as
        // scrollable.
        QTest::newRow("fits within half a pixel") << 100.5 << true;
        // The content is long enough here, but a list that is not interactive must not be moved by
        // the wheel either.
        QTest::newRow("not interactive") << 500.0 << false;
    }

    void aListThatFitsOrIsLockedLeavesTheWheelToThePanel()
    {
        QFETCH(double, contentHeight);
        QFETCH(bool, interactive);
        Scene scene;
        scene.list->setProperty("contentHeight", contentHeight);
        scene.list->setProperty("interactive", interactive);
        QVERIFY(scene.wheel({150, 120}, kNotchDown));
        QCOMPARE(scene.contentY(scene.list), 0.0);
        QCOMPARE(scene.contentY(scene.panel), 120.0);
    }

    // Goes through the cases in which the redirector must leave the panel alone. The panel starts
    // at 300, so a wrong step either way would show.
    void otherEventsPassUntouched()
    {
        Scene scene;
        scene.panel->setProperty("contentY", 300.0);
        // A sideways turn only: the vertical delta is 0.
        scene.wheel({150, 300}, {120, 0});
        // x 350 lies to the right of the redirector, which is 300 wide.
        scene.wheel({350, 300}, kNotchUp);
        scene.redirector->setVisible(false);
        scene.wheel({150, 300}, kNotchUp);
        QCOMPARE(scene.contentY(scene.panel), 300.0);
        scene.redirector->setVisible(true);
        // Visible again but without a panel to scroll, so the event must be let through and not
        // fail on the null pointer.
        scene.redirector->setFlickable(nullptr);
        scene.wheel({150, 300}, kNotchUp);
        QCOMPARE(scene.contentY(scene.panel), 300.0);
    }

    void theFilterFollowsTheWindow()
    {
        Scene scene;
        scene.panel->setProperty("contentY", 300.0);
        // Takes the root out of the window without deleting it. The redirector goes with it, so
        // events sent to the old window must no longer reach the panel.
        scene.root->setParentItem(nullptr);
        QCOMPARE(scene.redirector->window(), nullptr);
        scene.wheel({150, 300}, kNotchUp);
        QCOMPARE(scene.contentY(scene.panel), 300.0);
        // Back in the same window, the redirector has to pick up events again without being set up
        // anew: 300 becomes 180.
        scene.root->setParentItem(scene.window.contentItem());
        QVERIFY(scene.wheel({150, 300}, kNotchUp));
        QCOMPARE(scene.contentY(scene.panel), 180.0);
        QVERIFY(scene.redirector->blocking());
    }
};

QUENWICK_APP_TEST(PanelWheelRedirectorTest)

}  // namespace panel_wheel_redirector_test

#include "PanelWheelRedirectorTest.moc"
