// What the three target models share, run on each: the stored document,
// ids and names, the selection, the editing lock.

#include "app/targets/cuboid/CuboidTargetModel.h"
#include "app/targets/custom_volume/CustomVolumeTargetModel.h"
#include "app/targets/pose/PoseTargetModel.h"
#include "harness/AppTestCase.h"
#include "harness/TargetModelAccess.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>
#include <QtGui/QQuaternion>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>

namespace target_list_behaviour_test {

using namespace quenwick::test;

// Runs one set of tests on three model classes by hiding their differences behind this record: the
// settings key, the name pattern, the limit, and functions that create a model or call it through
// a plain QObject pointer. Tests pick a record by the kindName column, usually write a document to
// the settings, and only then create the model, since it loads while being constructed. They then
// act on it by method name and compare three views: the published list, the signals and the stored
// JSON. A new kind needs an entry in the table of kind() and its name in the lists that build the
// rows.
struct ModelKind {
    QString settingsKey;
    QString namePattern;
    int maximumCount;
    std::function<std::unique_ptr<QObject>()> create;
    std::function<int(QObject*)> addTarget;
    std::function<void(QObject*, bool)> setEditingEnabled;
    std::function<quenwick::app::TargetLoadReport(QObject*)> loadReport;
    // The members of one stored target besides its id and name.
    QJsonObject geometry;
};

// Wraps the setter in a function that takes a QObject, so it fits the common record. The
// static_cast checks nothing at run time: Model has to be the class that the same record's
// create() builds.
template <class Model>
std::function<void(QObject*, bool)> editingSetter()
{
    return [](QObject* model, bool enabled) { static_cast<Model*>(model)->setEditingEnabled(enabled); };
}

// Works like editingSetter, with the same demand on Model; it returns the report that the tests
// read for unreadable and surplus targets.
template <class Model>
std::function<quenwick::app::TargetLoadReport(QObject*)> reportReader()
{
    return [](QObject* model) { return static_cast<Model*>(model)->loadReport(); };
}

// Looks a kind up by the name used in the data rows; at() throws for a name that is not in the
// table.
const ModelKind& kind(const QString& name)
{
    using namespace quenwick::app;
    // Built once and const, so the references returned here stay valid while a test holds them.
    static const std::map<QString, ModelKind> kinds{
        {"cuboid",
         {"targets/cuboids", "Cuboid %1", 512, [] { return std::make_unique<CuboidTargetModel>(QVariantMap{}); },
          [](QObject* model) { return invoke<int>(model, "addTarget", Q_ARG(double, 0), Q_ARG(double, 0), Q_ARG(double, 0)); },
          editingSetter<CuboidTargetModel>(), reportReader<CuboidTargetModel>(),
          QJsonObject{{"center", QJsonArray{1, 2, 3}}, {"size", QJsonArray{4, 5, 6}}}}},
        {"custom volume",
         {"targets/customVolumes", "Custom volume %1", 256,
          [] { return std::make_unique<CustomVolumeTargetModel>(QVariantMap{}); },
          [](QObject* model) {
              // The arguments differ by kind, which is why adding is part of the record: this one
              // takes a plane name before its three numbers.
              return invoke<int>(model, "addTarget", Q_ARG(QString, "xz"), Q_ARG(double, 0), Q_ARG(double, 0),
                                 Q_ARG(double, 0));
          },
          editingSetter<CustomVolumeTargetModel>(), reportReader<CustomVolumeTargetModel>(),
          QJsonObject{{"plane", "xy"},
                      {"origin", QJsonArray{1, 2, 3}},
                      {"depth", 2},
                      {"vertices", QJsonArray{QJsonArray{0, 0}, QJsonArray{4, 0}, QJsonArray{0, 4}}}}}},
        {"pose",
         {"targets/poses", "Car pose %1", 256, [] { return std::make_unique<PoseTargetModel>(QVariantMap{}); },
          [](QObject* model) {
              // A default QQuaternion is the identity, so the added pose is not rotated.
              return invoke<int>(model, "addTarget", Q_ARG(double, 0), Q_ARG(double, 0), Q_ARG(double, 0),
                                 Q_ARG(QQuaternion, QQuaternion()));
          },
          editingSetter<PoseTargetModel>(), reportReader<PoseTargetModel>(),
          QJsonObject{{"position", QJsonArray{1, 2, 3}}, {"rotation", QJsonArray{10, 20, 30}}}}},
    };
    return kinds.at(name);
}

QJsonObject entry(const ModelKind& model, const QString& id, const QString& name)
{
    // Works on a copy, so the shared geometry of the kind never gains an id or a name.
    QJsonObject object = model.geometry;
    object.insert("id", id);
    object.insert("name", name);
    return object;
}

QJsonObject document(const QJsonArray& targets, const QString& selectedId = {})
{
    // Writes version 1, the one the models read; tests for other versions overwrite that field
    // afterwards.
    return {{"version", 1}, {"selectedId", selectedId}, {"targets", targets}};
}

QStringList idsOf(const QObject* model)
{
    QStringList ids;
    // Keeps the order of the published list, so comparing with storedIds() checks the order as
    // well as the ids.
    for (const QVariant& target : targetsOf(model)) {
        ids.append(target.toMap().value("id").toString());
    }
    return ids;
}

QStringList storedIds(const QString& key)
{
    QStringList ids;
    // Reads the settings rather than the model, which shows what a model created next would load.
    for (const QJsonValue target : storedDocument(key).value("targets").toArray()) {
        ids.append(target.toObject().value("id").toString());
    }
    return ids;
}

QString nameOf(const QObject* model, int row)
{
    return targetsOf(model).at(row).toMap().value("name").toString();
}

// Targets "A", "B" and "C", with the given one selected.
std::unique_ptr<QObject> threeTargets(const ModelKind& model, const QString& selectedId)
{
    // The document has to be stored before create(), because the model reads it during
    // construction.
    storeDocument(model.settingsKey, document({entry(model, "A", "A"), entry(model, "B", "B"), entry(model, "C", "C")},
                                              selectedId));
    return model.create();
}

void addKinds()
{
    QTest::addColumn<QString>("kindName");
    // The names have to match the keys in kind(); each becomes both the row's label and its only
    // column.
    for (const char* name : {"cuboid", "custom volume", "pose"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

// Each test slot has a _data partner, found by name, that repeats it for the three kinds. The
// first test relies on the settings key being absent when its row starts.
class TargetListBehaviourTest : public AppTestCase {
    Q_OBJECT

private slots:
    void startsWithOneDefaultTargetAndStoresItAtTheFirstEdit_data() { addKinds(); }
    void startsWithOneDefaultTargetAndStoresItAtTheFirstEdit()
    {
        QFETCH(QString, kindName);
        const ModelKind& model = kind(kindName);
        const auto object = model.create();
        QCOMPARE(countOf(object.get()), 1);
        QCOMPARE(selectedIndexOf(object.get()), 0);
        QCOMPARE(object->property("maximumCount").toInt(), model.maximumCount);
        const QVariantMap selected = selectedTargetOf(object.get());
        // The first free number is 1 here, so a cuboid model starts with "Cuboid 1".
        QCOMPARE(selected.value("name").toString(), model.namePattern.arg(1));
        QVERIFY(selected.value("selected").toBool());
        const QString id = selected.value("id").toString();
        // The id is a UUID in lower case without braces, grouped 8-4-4-4-12.
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(id).hasMatch());

        // Loading writes nothing.
        QVERIFY(!QSettings().contains(model.settingsKey));
        QVERIFY(invoke<bool>(object.get(), "setName", Q_ARG(int, 0), Q_ARG(QString, "Edited")));
        const QJsonObject stored = storedDocument(model.settingsKey);
        QCOMPARE(stored.value("version").toInt(), 1);
        QCOMPARE(stored.value("selectedId").toString(), id);
        // The id made at loading is the one that gets stored, so a default target keeps its
        // identity across its first save.
        QCOMPARE(storedIds(model.settingsKey), QStringList{id});
    }

    void keepsAnUnreadableDocumentUntilAnEdit_data()
    {
        QTest::addColumn<QString>("kindName");
        QTest::addColumn<QByteArray>("stored");
        for (const char* name : {"cuboid", "custom volume", "pose"}) {
            const QJsonObject target = entry(kind(name), "A", "A");
            // Takes a document that would otherwise load and replaces only its version, since
            // insert() overwrites an existing key. A failure to read it can then come from nothing
            // but the version.
            const auto versioned = [&](const QJsonValue& version) {
                QJsonObject object = document({target}, "A");
                object.insert("version", version);
                return QJsonDocument(object).toJson(QJsonDocument::Compact);
            };
            QTest::addRow("%s, version 2", name) << QString(name) << versioned(2);
            // The version has to be a JSON number; the text "1" is not converted.
            QTest::addRow("%s, version as text", name) << QString(name) << versioned("1");
            QTest::addRow("%s, not JSON", name) << QString(name) << QByteArray("{\"version\":1,");
            // Valid JSON, but with an array at the top where an object is expected.
            QTest::addRow("%s, an array", name)
                << QString(name) << QJsonDocument(QJsonArray{target}).toJson(QJsonDocument::Compact);
        }
    }

    void keepsAnUnreadableDocumentUntilAnEdit()
    {
        QFETCH(QString, kindName);
        QFETCH(QByteArray, stored);
        const ModelKind& model = kind(kindName);
        storeDocument(model.settingsKey, stored);
        const auto object = model.create();
        QCOMPARE(countOf(object.get()), 1);
        QVERIFY(model.loadReport(object.get()).unreadableDocument);
        // The stored target is called "A", so finding the default name shows that nothing was
        // taken from the document.
        QCOMPARE(selectedTargetOf(object.get()).value("name").toString(), model.namePattern.arg(1));
        // Damaged, or written by a later version: a read destroys nothing.
        QCOMPARE(QSettings().value(model.settingsKey).toByteArray(), stored);
        QVERIFY(invoke<bool>(object.get(), "setName", Q_ARG(int, 0), Q_ARG(QString, "Edited")));
        // The first edit replaces the unreadable document with one of version 1 that holds the
        // model's current list.
        QCOMPARE(storedDocument(model.settingsKey).value("version").toInt(), 1);
        QCOMPARE(storedIds(model.settingsKey), idsOf(object.get()));
    }

    void dropsInvalidEntriesOneByOne_data() { addKinds(); }
    void dropsInvalidEntriesOneByOne()
    {
        QFETCH(QString, kindName);
        const ModelKind& model = kind(kindName);
        const QString longName(100, u'n');
        // Carries a usable id and name, so the lack of geometry is the only reason to drop it.
        QJsonObject noGeometry{{"id", "D"}, {"name", "D"}};
        // Of nine entries four survive. The second "A" repeats an id, "B" has a blank name, " " is
        // a blank id, the first "D" lacks geometry and 7 is no object, which makes five dropped.
        // "a" stays because ids differ by case, and the last "D" stays because a dropped entry
        // does not reserve its id.
        storeDocument(model.settingsKey,
                      document({entry(model, "A", "  First  "), entry(model, "A", "Same id"), entry(model, "a", "Case"),
                                entry(model, "B", " \t "), entry(model, " ", "No id"), noGeometry, QJsonValue(7),
                                entry(model, "C", longName), entry(model, "D", "Geometry failed before")},
                               "C"));
        const QByteArray stored = QSettings().value(model.settingsKey).toByteArray();
        const auto object = model.create();
        QCOMPARE(idsOf(object.get()), (QStringList{"A", "a", "C", "D"}));
        QCOMPARE(nameOf(object.get(), 0), QStringLiteral("First"));
        // Names are trimmed and then limited to 80 characters, so the 100 letters are cut rather
        // than the entry dropped.
        QCOMPARE(nameOf(object.get(), 2), longName.left(80));
        // The selection is kept by id: "C" was the eighth entry stored and is now at index 2.
        QCOMPARE(selectedIndexOf(object.get()), 2);
        QCOMPARE(model.loadReport(object.get()).unreadableTargets, 5);
        // What could not be read stays stored until the list is edited.
        QCOMPARE(QSettings().value(model.settingsKey).toByteArray(), stored);
        QVERIFY(invoke<bool>(object.get(), "setName", Q_ARG(int, 0), Q_ARG(QString, "Edited")));
        // An edit writes only the targets that were read, so from here on the five dropped entries
        // are gone from the settings.
        QCOMPARE(storedIds(model.settingsKey), (QStringList{"A", "a", "C", "D"}));
        QCOMPARE(storedDocument(model.settingsKey).value("selectedId").toString(), QStringLiteral("C"));
    }

    void selectsTheFirstTargetForAnUnknownSelection_data() { addKinds(); }
    void selectsTheFirstTargetForAnUnknownSelection()
    {
        QFETCH(QString, kindName);
        // "c" differs from the stored "C" only by case. Ids compare exactly, so it matches nothing
        // and index 0 is selected instead of 2.
        const auto object = threeTargets(kind(kindName), "c");
        QCOMPARE(selectedIndexOf(object.get()), 0);
    }

    void readsAtMostTheMaximumCount_data() { addKinds(); }
    void readsAtMostTheMaximumCount()
    {
        QFETCH(QString, kindName);
        const ModelKind& model = kind(kindName);
        QJsonArray targets;
        // Stores 88 more than the limit: 600 cuboids, or 344 targets of the other kinds.
        for (int index = 0; index < model.maximumCount + 88; ++index) {
            targets.append(entry(model, QString::number(index), QStringLiteral("Target")));
        }
        // Ids count from 0, so the id equal to the limit belongs to the first entry beyond it. For
        // cuboids that is "512", while the last one read is "511"; the selection therefore falls
        // back to the first target.
        storeDocument(model.settingsKey, document(targets, QString::number(model.maximumCount)));
        const QByteArray stored = QSettings().value(model.settingsKey).toByteArray();
        const auto object = model.create();
        QCOMPARE(countOf(object.get()), model.maximumCount);
        QCOMPARE(model.loadReport(object.get()).targetsBeyondLimit, 88);
        QCOMPARE(QSettings().value(model.settingsKey).toByteArray(), stored);
        QCOMPARE(selectedIndexOf(object.get()), 0);
        // A full list refuses both ways of growing with -1, not with a row number.
        QCOMPARE(model.addTarget(object.get()), -1);
        QCOMPARE(invoke<int>(object.get(), "duplicateSelected"), -1);
        QCOMPARE(countOf(object.get()), model.maximumCount);
    }

    void keepsTheSelectionThroughARemoval_data()
    {
        QTest::addColumn<QString>("kindName");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("selectedAfterwards");
        QTest::addColumn<bool>("selectionSignal");
        for (const char* name : {"cuboid", "custom volume", "pose"}) {
            // When the selected target goes, the next one takes over its row: B leaves row 1 and C
            // moves into it.
            QTest::addRow("%s, the selected middle one", name) << QString(name) << "B" << 1 << "C" << true;
            // No target follows the last one, so the selection steps back to B.
            QTest::addRow("%s, the selected last one", name) << QString(name) << "C" << 2 << "B" << true;
            // C stays selected but moves from row 2 to row 1, and that shift alone has to be
            // signalled.
            QTest::addRow("%s, one before the selection", name) << QString(name) << "C" << 0 << "C" << true;
            // Neither the selected target nor its row changes, so only the list signal is
            // expected.
            QTest::addRow("%s, one after the selection", name) << QString(name) << "A" << 2 << "A" << false;
        }
    }

    void keepsTheSelectionThroughARemoval()
    {
        QFETCH(QString, kindName);
        QFETCH(QString, selected);
        QFETCH(int, removed);
        QFETCH(QString, selectedAfterwards);
        QFETCH(bool, selectionSignal);
        const ModelKind& model = kind(kindName);
        const auto object = threeTargets(model, selected);
        // Attached after loading, so the counts cover the removal alone.
        QSignalSpy selectionChanges(object.get(), SIGNAL(selectedTargetChanged()));
        QSignalSpy listChanges(object.get(), SIGNAL(targetsChanged()));
        QVERIFY(invoke<bool>(object.get(), "removeTarget", Q_ARG(int, removed)));
        QCOMPARE(selectedTargetOf(object.get()).value("id").toString(), selectedAfterwards);
        QCOMPARE(selectionChanges.size(), selectionSignal ? 1 : 0);
        QCOMPARE(listChanges.size(), 1);
        QCOMPARE(storedDocument(model.settingsKey).value("selectedId").toString(), selectedAfterwards);
        QCOMPARE(storedIds(model.settingsKey).size(), 2);
    }

    void neverRemovesTheLastTarget_data() { addKinds(); }
    void neverRemovesTheLastTarget()
    {
        QFETCH(QString, kindName);
        const auto object = kind(kindName).create();
        // Row 0 exists but is the only target, while row 1 is out of range; both are refused, so a
        // selection can always point at a target.
        QVERIFY(!invoke<bool>(object.get(), "removeTarget", Q_ARG(int, 0)));
        QVERIFY(!invoke<bool>(object.get(), "removeTarget", Q_ARG(int, 1)));
        QCOMPARE(countOf(object.get()), 1);
    }

    void selectsAndStoresTheSelection_data() { addKinds(); }
    void selectsAndStoresTheSelection()
    {
        QFETCH(QString, kindName);
        const ModelKind& model = kind(kindName);
        const auto object = threeTargets(model, "A");
        QSignalSpy selectionChanges(object.get(), SIGNAL(selectedTargetChanged()));
        // Selecting the current row counts as no change and returns false, just like row 3, one
        // past the end, and row -1.
        QVERIFY(!invoke<bool>(object.get(), "selectTarget", Q_ARG(int, 0)));
        QVERIFY(!invoke<bool>(object.get(), "selectTarget", Q_ARG(int, 3)));
        QVERIFY(!invoke<bool>(object.get(), "selectTarget", Q_ARG(int, -1)));
        QCOMPARE(selectionChanges.size(), 0);
        QVERIFY(invoke<bool>(object.get(), "selectTarget", Q_ARG(int, 2)));
        QCOMPARE(selectionChanges.size(), 1);
        QCOMPARE(storedDocument(model.settingsKey).value("selectedId").toString(), QStringLiteral("C"));
        // Fetched after the change, because the flag is part of each published entry and has to
        // move from row 0 to row 2.
        const QVariantList targets = targetsOf(object.get());
        QVERIFY(!targets[0].toMap().value("selected").toBool());
        QVERIFY(targets[2].toMap().value("selected").toBool());
    }

    void refusesEveryEditWhileLocked_data() { addKinds(); }
    void refusesEveryEditWhileLocked()
    {
        QFETCH(QString, kindName);
        const ModelKind& model = kind(kindName);
        const auto object = threeTargets(model, "A");
        const QByteArray before = QSettings().value(model.settingsKey).toByteArray();
        QSignalSpy lockChanges(object.get(), SIGNAL(editingEnabledChanged()));
        model.setEditingEnabled(object.get(), false);
        // Repeats the same state on purpose: the signal reports changes, so two calls give one
        // signal.
        model.setEditingEnabled(object.get(), false);
        QCOMPARE(lockChanges.size(), 1);
        QVERIFY(!object->property("editingEnabled").toBool());

        QSignalSpy listChanges(object.get(), SIGNAL(targetsChanged()));
        QSignalSpy selectionChanges(object.get(), SIGNAL(selectedTargetChanged()));
        // Row 1 exists and is not selected, so only the lock can refuse this call; the same call
        // succeeds once editing is enabled again.
        QVERIFY(!invoke<bool>(object.get(), "selectTarget", Q_ARG(int, 1)));
        QVERIFY(!invoke<bool>(object.get(), "removeTarget", Q_ARG(int, 1)));
        QVERIFY(!invoke<bool>(object.get(), "setName", Q_ARG(int, 1), Q_ARG(QString, "Renamed")));
        QVERIFY(!invoke<bool>(object.get(), "translateSelected", Q_ARG(double, 1), Q_ARG(double, 0), Q_ARG(double, 0)));
        QCOMPARE(model.addTarget(object.get()), -1);
        QCOMPARE(invoke<int>(object.get(), "duplicateSelected"), -1);
        // Counts cannot be negative, so a sum of zero means that neither signal was sent.
        QCOMPARE(listChanges.size() + selectionChanges.size(), 0);
        QCOMPARE(QSettings().value(model.settingsKey).toByteArray(), before);
        QCOMPARE(countOf(object.get()), 3);

        model.setEditingEnabled(object.get(), true);
        QVERIFY(invoke<bool>(object.get(), "selectTarget", Q_ARG(int, 1)));
    }

    void namesNewTargetsWithTheFirstFreeNumber_data() { addKinds(); }
    void namesNewTargetsWithTheFirstFreeNumber()
    {
        QFETCH(QString, kindName);
        const ModelKind& model = kind(kindName);
        // Takes numbers 1 and 3, the first in lower case. For cuboids the names are "cuboid 1" and
        // "Cuboid 3", which leaves 2 as the lowest free number.
        storeDocument(model.settingsKey, document({entry(model, "A", model.namePattern.arg(1).toLower()),
                                                   entry(model, "B", model.namePattern.arg(3))}));
        const auto object = model.create();
        // Names compare without case.
        const int added = model.addTarget(object.get());
        QCOMPARE(added, 2);
        QCOMPARE(nameOf(object.get(), added), model.namePattern.arg(2));
        // Adding also selects the new target, and the duplication below depends on that.
        QCOMPARE(selectedIndexOf(object.get()), 2);
        const int copy = invoke<int>(object.get(), "duplicateSelected");
        QCOMPARE(copy, 3);
        // Numbers 1 to 3 are in use by now, so the copy gets 4 instead of a name derived from its
        // source.
        QCOMPARE(nameOf(object.get(), copy), model.namePattern.arg(4));
        // The copy becomes the selected target and needs an id of its own, since ids identify
        // targets in the stored document.
        QVERIFY(selectedTargetOf(object.get()).value("id") != targetsOf(object.get())[2].toMap().value("id"));
        QCOMPARE(storedIds(model.settingsKey), idsOf(object.get()));
    }

    void renames_data() { addKinds(); }
    void renames()
    {
        QFETCH(QString, kindName);
        const ModelKind& model = kind(kindName);
        const auto object = threeTargets(model, "A");
        const auto rename = [&](int row, const QString& name) {
            return invoke<bool>(object.get(), "setName", Q_ARG(int, row), Q_ARG(QString, name));
        };
        // An unchanged name, a blank one and a row past the end are all refused with false.
        QVERIFY(!rename(0, "A"));
        QVERIFY(!rename(0, "   "));
        QVERIFY(!rename(3, "D"));
        // Names need not be unique: row 1 is still called "B" at this point.
        QVERIFY(rename(0, "B"));
        // 90 letters and two spaces end up as 80 letters, the same limit that applies on loading.
        QVERIFY(rename(1, QString(90, u'x') + "  "));
        QCOMPARE(nameOf(object.get(), 0), QStringLiteral("B"));
        QCOMPARE(nameOf(object.get(), 1), QString(80, u'x'));
        // A second model reads the settings anew, which shows that the shortened name was stored
        // and not just displayed.
        const auto reloaded = model.create();
        QCOMPARE(nameOf(reloaded.get(), 1), QString(80, u'x'));
    }

    void refusesATranslationByNothing_data() { addKinds(); }
    void refusesATranslationByNothing()
    {
        QFETCH(QString, kindName);
        const auto object = kind(kindName).create();
        QSignalSpy selectionChanges(object.get(), SIGNAL(selectedTargetChanged()));
        QVERIFY(!invoke<bool>(object.get(), "translateSelected", Q_ARG(double, 0), Q_ARG(double, 0), Q_ARG(double, 0)));
        // NaN compares unequal to zero, so a test for zero alone would let it through. One such
        // component refuses the whole move, even though the 1 beside it is a valid distance.
        QVERIFY(!invoke<bool>(object.get(), "translateSelected", Q_ARG(double, qQNaN()), Q_ARG(double, 1),
                              Q_ARG(double, 0)));
        QCOMPARE(selectionChanges.size(), 0);
    }
};

QUENWICK_APP_TEST(TargetListBehaviourTest)

}  // namespace target_list_behaviour_test

#include "TargetListBehaviourTest.moc"
