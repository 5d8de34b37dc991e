// The target models offer what the window's pages use of them, as the QML
// stand-ins of tests/qml/mocks show it: properties, invokables and the keys
// of the target maps.

#include "app/targets/cuboid/CuboidTargetModel.h"
#include "app/targets/custom_volume/CustomVolumeTargetModel.h"
#include "app/targets/pose/PoseTargetModel.h"
#include "harness/AppTestCase.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtTest/QTest>

namespace target_model_interface_test {

using namespace quenwick::app;

// Checked for each kind along with that kind's own properties from interfaceOf().
const QStringList kSharedProperties{"targets", "count", "maximumCount", "selectedIndex", "selectedTarget",
                                    "editingEnabled"};
// The lookup goes by name and argument types as text. A parameter changed from int to qint64 would
// fail here even though a page could still call the method.
const QStringList kSharedInvokables{"selectTarget(int)", "removeTarget(int)", "duplicateSelected()",
                                    "setName(int,QString)", "translateSelected(double,double,double)"};

// One kind's expectations beyond the shared lists. The property and invokable lists are minimum
// sets, but mapKeys is the exact key set of a target map, in no particular order.
struct Interface {
    // Points to the class's static meta object, which lives as long as the program, so nobody owns
    // or frees it.
    const QMetaObject* metaObject;
    QStringList properties;
    QStringList invokables;
    QStringList mapKeys;
};

// An unknown kind falls through to the pose model, and "pose" itself relies on that. A new kind
// needs its own branch both here and in create(), or its row would quietly test the pose model
// again.
Interface interfaceOf(const QString& kind)
{
    if (kind == "cuboid") {
        return {&CuboidTargetModel::staticMetaObject,
                {},
                {"addTarget(double,double,double)", "setCenterComponent(int,QString,QString)",
                 "setSizeComponent(int,QString,QString)", "moveSelectedTo(double,double,double)",
                 "resizeSelected(QString,double)"},
                {"id", "name", "selected", "center", "size", "centerX", "centerY", "centerZ", "sizeX", "sizeY",
                 "sizeZ"}};
    }
    if (kind == "custom volume") {
        return {&CustomVolumeTargetModel::staticMetaObject,
                {"drawing"},
                {"addTarget(QString,double,double,double)", "setPlane(int,QString)",
                 "setOriginComponent(int,QString,QString)", "setDepth(int,QString)",
                 "setVertex(int,int,QString,QString)", "setVertexWorld(int,double,double,double)",
                 "addVertexWorld(double,double,double)", "removeVertex(int,int)",
                 "moveSelectedTo(double,double,double)", "resizeDepthSelected(double)"},
                {"id", "name", "selected", "kind", "plane", "origin", "depth", "originX", "originY", "originZ",
                 "polygon", "vertices", "vertexCount", "valid", "geometry", "centroid", "depthHandle", "focusCenter",
                 "focusSize"}};
    }
    return {&PoseTargetModel::staticMetaObject,
            {},
            {"addTarget(double,double,double,QQuaternion)", "setPositionComponent(int,QString,QString)",
             "setRotationComponent(int,QString,QString)", "moveSelectedTo(double,double,double,QQuaternion)",
             "rotateSelected(QString,double)"},
            {"id", "name", "selected", "kind", "position", "rotation", "x", "y", "z", "yawDegrees", "pitchDegrees",
             "rollDegrees"}};
}

// The strings must match the ones in interfaceOf(), so that the map keys are read from the same
// class whose meta object was checked.
std::unique_ptr<QObject> create(const QString& kind)
{
    if (kind == "cuboid") {
        return std::make_unique<CuboidTargetModel>(QVariantMap{});
    }
    if (kind == "custom volume") {
        return std::make_unique<CustomVolumeTargetModel>(QVariantMap{});
    }
    return std::make_unique<PoseTargetModel>(QVariantMap{});
}

class TargetModelInterfaceTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void offersWhatThePagesUse_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"cuboid", "custom volume", "pose"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind);
        }
    }

    void offersWhatThePagesUse()
    {
        QFETCH(QString, kind);
        const Interface expected = interfaceOf(kind);
        const QMetaObject* meta = expected.metaObject;
        // A name that is missing gives index -1, and property(-1) is an invalid QMetaProperty, so
        // the first check below reports it by name.
        for (const QString& name : kSharedProperties + expected.properties) {
            const QMetaProperty property = meta->property(meta->indexOfProperty(name.toLatin1().constData()));
            QVERIFY2(property.isValid(), qPrintable(name));
            QVERIFY2(!property.isWritable(), qPrintable(name));
            // A QML binding is evaluated again only on a notify signal. A property that has none
            // and is not constant would leave the page showing an old value.
            QVERIFY2(property.hasNotifySignal() || property.isConstant(), qPrintable(name));
        }
        for (const QString& signature : kSharedInvokables + expected.invokables) {
            // Normalizing brings the listed text into the form in which moc stores signatures, for
            // example without stray spaces.
            const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(signature.toLatin1().constData()));
            QVERIFY2(index >= 0, qPrintable(signature));
            // indexOfMethod() also finds private slots, which a page cannot call, so being found
            // is not enough.
            QCOMPARE(meta->method(index).access(), QMetaMethod::Public);
        }
        const auto model = create(kind);
        // The model is built from an empty map and must still have a selected target. Without one
        // the key list would be empty and the first expected key would fail.
        const QStringList keys = model->property("selectedTarget").toMap().keys();
        for (const QString& key : expected.mapKeys) {
            QVERIFY2(keys.contains(key), qPrintable(key));
        }
        // Every expected key was found above and neither list holds duplicates, so equal sizes
        // mean that the map has no extra key.
        QCOMPARE(keys.size(), expected.mapKeys.size());
    }
};

QUENWICK_APP_TEST(TargetModelInterfaceTest)

}  // namespace target_model_interface_test

#include "TargetModelInterfaceTest.moc"
