/*
 * Tests how the search configuration store reads, migrates, edits and writes the chosen algorithm,
 * evaluation target and modifier pipeline. The typical test puts raw values into QSettings,
 * constructs a store, which reads them, and then compares both the store's view and the raw keys.
 * Checking both sides shows when a read rewrites something and when an edit is saved. Expected
 * settings come largely from the registries' defaults, so a changed default does not break those
 * tests. The small helpers build passes and reach the stored keys without going through the store.
 */
#include "app/configuration/ConfigurationSettings.h"
#include "app/configuration/ModifierPassDocument.h"
#include "app/configuration/SearchConfigurationStore.h"
#include "search/registry/SearchRegistries.h"
#include "harness/AppTestCase.h"

#include <QtCore/QSettings>
#include <QtTest/QTest>

namespace search_configuration_store_test {

using quenwick::app::SearchConfigurationStore;
using quenwick::app::toVariantMap;

// The id must be a registered mutator, because the lookup's result is dereferenced directly.
QVariantMap mutatorDefaults(const char* id)
{
    return toVariantMap(quenwick::FindInputMutator(id)->defaultSettings);
}

// Builds a pass in the shape modifierPasses() returns, a map with "id" and "settings", so that
// whole pipelines can be compared with QCOMPARE.
QVariantMap pass(const char* id, const QVariantMap& settings)
{
    return {{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("settings"), settings}};
}

QVariantMap defaultPass(const char* id)
{
    return pass(id, mutatorDefaults(id));
}

// Keeps the order and repeats an id for each of its passes, so tests can check moves and
// duplicates without comparing settings.
QStringList passIds(const SearchConfigurationStore& store)
{
    QStringList ids;
    for (const QVariant& entry : store.modifierPasses()) {
        ids.append(entry.toMap().value(QStringLiteral("id")).toString());
    }
    return ids;
}

// Writes past the configuration store. QSettings objects of one process see each other's changes
// at once, so a store constructed afterwards reads the value without a sync.
void store(const QString& key, const QVariant& value)
{
    QSettings().setValue(key, value);
}

// A missing key gives an invalid QVariant, which turns into an empty text. Tests that must tell
// missing from empty ask contains() instead.
QVariant stored(const QString& key)
{
    return QSettings().value(key);
}

// Returns an empty array while no pipeline is stored, whereas an emptied pipeline is stored as
// "[]".
QByteArray storedComposition()
{
    return stored(QStringLiteral("composition/modifiers")).toByteArray();
}

// A store whose pipeline is the given mutators, each at its defaults.
void storePipeline(std::initializer_list<const char*> ids)
{
    QVariantList passes;
    for (const char* id : ids) {
        passes.append(defaultPass(id));
    }
    // Call this before constructing the store under test, which takes its pipeline from this key
    // at construction.
    store(QStringLiteral("composition/modifiers"), quenwick::app::writeModifierPassDocument(passes));
}

// The slots ending in _data supply rows for the slot of the same name, which Qt Test runs once per
// row.
class SearchConfigurationStoreTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    // With no keys stored, the store offers a default algorithm, target and one random-steering
    // pass, each with its registry's default settings.
    void startsFromTheFirstRegistrationsWithNothingStored()
    {
        const SearchConfigurationStore configuration;
        QCOMPARE(configuration.searchAlgorithmId(), QStringLiteral("basic-brute-force"));
        QCOMPARE(configuration.searchAlgorithmSettings(),
                 toVariantMap(quenwick::FindSearchAlgorithm("basic-brute-force")->defaultSettings));
        QCOMPARE(configuration.evaluationTargetId(), QStringLiteral("velocity"));
        QCOMPARE(configuration.evaluationTargetSettings(),
                 toVariantMap(quenwick::FindEvaluationTarget("velocity")->defaultSettings));
        QCOMPARE(configuration.modifierPasses(), QVariantList{defaultPass("random-steering")});
        // The defaults stay in memory until the user changes something.
        QCOMPARE(QSettings().allKeys(), QStringList());
    }

    // Separates the id that was stored, the id the store then reports, and the text left in the
    // settings. An alias is rewritten to the registration's own id, while an unknown id falls back
    // in memory and stays stored as it was.
    void normalisesStoredSelections_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<QString>("selectedId");
        QTest::addColumn<QString>("storedAfterwards");
        const QString algorithm = QStringLiteral("selection/searchAlgorithm");
        const QString target = QStringLiteral("selection/evaluationTarget");
        QTest::newRow("algorithm alias") << algorithm << "serial-brute-force" << "basic-brute-force"
                                         << "basic-brute-force";
        QTest::newRow("finish-time alias") << target << "finish-time" << "precise-finish-time"
                                           << "precise-finish-time";
        QTest::newRow("maximum-speed alias") << target << "maximum-speed" << "velocity" << "velocity";
        QTest::newRow("own target id") << target << "pose-target" << "pose-target" << "pose-target";
        QTest::newRow("unregistered algorithm") << algorithm << "genetic" << "basic-brute-force" << "genetic";
        // Differs from the registered "velocity" by its capital alone, so this row shows that ids
        // are matched case-sensitively.
        QTest::newRow("unregistered target") << target << "Velocity" << "velocity" << "Velocity";
    }

    // One body serves both kinds of selection; the key's ending decides which getters are
    // compared.
    void normalisesStoredSelections()
    {
        QFETCH(QString, key);
        QFETCH(QString, storedId);
        QFETCH(QString, selectedId);
        QFETCH(QString, storedAfterwards);
        store(key, storedId);
        const SearchConfigurationStore configuration;
        const bool algorithm = key.endsWith(QLatin1String("searchAlgorithm"));
        QCOMPARE(algorithm ? configuration.searchAlgorithmId() : configuration.evaluationTargetId(), selectedId);
        QCOMPARE(stored(key).toString(), storedAfterwards);
        // The settings must belong to the id that was selected, not to the stored one: for
        // "genetic" they are the defaults of basic-brute-force.
        if (algorithm) {
            QCOMPARE(configuration.searchAlgorithmSettings(),
                     toVariantMap(quenwick::FindSearchAlgorithm(selectedId.toStdString())->defaultSettings));
        } else {
            QCOMPARE(configuration.evaluationTargetSettings(),
                     toVariantMap(quenwick::FindEvaluationTarget(selectedId.toStdString())->defaultSettings));
        }
    }

    // A setting saved under an algorithm's alias takes effect under its own id and is written
    // there during construction.
    void copiesAnAliasSettingForwardToTheOwnId()
    {
        const QString aliasKey = QStringLiteral("configuration/search/serial-brute-force/autoPromoteBest");
        const QString ownKey = QStringLiteral("configuration/search/basic-brute-force/autoPromoteBest");
        store(aliasKey, QStringLiteral("true"));
        const SearchConfigurationStore configuration;
        QCOMPARE(configuration.searchAlgorithmSettings().value(QStringLiteral("autoPromoteBest")).toString(),
                 QStringLiteral("true"));
        QCOMPARE(stored(ownKey).toString(), QStringLiteral("true"));
        // The alias key stays too, so the migration copies the value rather than moving it.
        QCOMPARE(stored(aliasKey).toString(), QStringLiteral("true"));
    }

    // With values under both ids, the own id decides, and the alias value is not copied over it.
    void prefersTheOwnIdOverAnAlias()
    {
        const QString aliasKey = QStringLiteral("configuration/search/serial-brute-force/autoPromoteBest");
        const QString ownKey = QStringLiteral("configuration/search/basic-brute-force/autoPromoteBest");
        store(aliasKey, QStringLiteral("true"));
        // Stores an empty text on purpose: a check for an empty value instead of a missing key
        // would wrongly fall back to the alias's "true".
        store(ownKey, QString());
        const SearchConfigurationStore configuration;
        // A stored empty text counts as present.
        QCOMPARE(configuration.searchAlgorithmSettings().value(QStringLiteral("autoPromoteBest")).toString(),
                 QString());
        QCOMPARE(stored(ownKey).toString(), QString());
    }

    // Constructing the store is enough to delete these two keys; no getter or edit is needed.
    void removesTheRetiredEvaluationWindowKeys()
    {
        store(QStringLiteral("search/minEvalTimeMs"), 100);
        store(QStringLiteral("search/maxEvalTimeMs"), 200);
        const SearchConfigurationStore configuration;
        QVERIFY(!QSettings().contains(QStringLiteral("search/minEvalTimeMs")));
        QVERIFY(!QSettings().contains(QStringLiteral("search/maxEvalTimeMs")));
    }

    // With no pipeline stored, the old search keys shape the single default pass. One key is set
    // here, so minTimeMs becomes 2000 and the other settings keep their defaults.
    void migratesTheLegacyRandomSteeringKeys()
    {
        store(QStringLiteral("search/minMutateMs"), QStringLiteral("2000"));
        const SearchConfigurationStore configuration;
        QVariantMap expected = mutatorDefaults("random-steering");
        expected.insert(QStringLiteral("minTimeMs"), QStringLiteral("2000"));
        QCOMPARE(configuration.modifierPasses(), QVariantList{pass("random-steering", expected)});
        // Read the same at every start until the pipeline is edited.
        QVERIFY(!QSettings().contains(QStringLiteral("composition/modifiers")));
        // The old key has to survive, because the pipeline is not written yet and the next start
        // derives the same pass from it again.
        QVERIFY(QSettings().contains(QStringLiteral("search/minMutateMs")));
        const SearchConfigurationStore again;
        QCOMPARE(again.modifierPasses(), configuration.modifierPasses());
    }

    // The old selection key chooses the mutator of the migrated pass, and that mutator's own old
    // keys supply its settings.
    void migratesTheLegacySelectedMutator()
    {
        store(QStringLiteral("selection/mutationAlgorithm"), QStringLiteral("input-deletion"));
        store(QStringLiteral("configuration/mutation/input-deletion/steerMaxCount"), QStringLiteral("7"));
        // Another mutator's legacy keys do not apply.
        store(QStringLiteral("search/minMutateMs"), QStringLiteral("2000"));
        const SearchConfigurationStore configuration;
        // The pass differs from the defaults in steerMaxCount alone; the 2000 stored above must
        // not show up in it.
        QVariantMap expected = mutatorDefaults("input-deletion");
        expected.insert(QStringLiteral("steerMaxCount"), QStringLiteral("7"));
        QCOMPARE(configuration.modifierPasses(), QVariantList{pass("input-deletion", expected)});
    }

    // Four documents that yield no pass: an empty array, cut-off JSON, an object where an array is
    // expected, and an array whose elements are a number, a text and an object with an
    // unregistered id.
    void migratesOnePassWhenTheStoredPipelineIsUnusable_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("empty array") << QByteArray("[]");
        QTest::newRow("not JSON") << QByteArray("[{\"id\":");
        QTest::newRow("an object") << QByteArray(R"({"id":"random-steering","settings":{}})");
        QTest::newRow("no usable element") << QByteArray(R"([1,"input-deletion",{"id":"lost-mutator"}])");
    }

    // An unusable document counts as no pipeline, so the store falls back to the one default pass.
    void migratesOnePassWhenTheStoredPipelineIsUnusable()
    {
        QFETCH(QByteArray, document);
        store(QStringLiteral("composition/modifiers"), document);
        SearchConfigurationStore configuration;
        QCOMPARE(configuration.modifierPasses(), QVariantList{defaultPass("random-steering")});
        // Nothing the user saved is destroyed by a read.
        QCOMPARE(storedComposition(), document);
        // The first real edit replaces the unusable document. Reading it back must give both
        // passes, the migrated one and the one just added.
        QVERIFY(configuration.addModifierPass(QStringLiteral("input-deletion")));
        QCOMPARE(quenwick::app::readModifierPassDocument(storedComposition()), configuration.modifierPasses());
    }

    // Reads a partly damaged pipeline element by element: usable passes survive in their order,
    // the others are left out, and the stored bytes stay as they are.
    void keepsWhatItCanOfAStoredPipelineAndRewritesNothing()
    {
        // The text element and the unregistered id are skipped. The first pass keeps its seed and
        // loses the unknown key "gone"; the last one has an array for its settings and falls back
        // to its defaults.
        const QByteArray document = R"([{"id":"smooth-steering","settings":{"seed":"9","radiusMs":250,"gone":"1"}},)"
                                    R"("text",{"id":"lost-mutator"},{"id":"input-deletion","settings":[1]}])";
        store(QStringLiteral("composition/modifiers"), document);
        const SearchConfigurationStore configuration;
        QVariantMap smooth = mutatorDefaults("smooth-steering");
        smooth.insert(QStringLiteral("seed"), QStringLiteral("9"));
        // The stored 250 is a JSON number, not a text, and is read as an empty text rather than as
        // "250" or the default.
        smooth.insert(QStringLiteral("radiusMs"), QString());
        QCOMPARE(configuration.modifierPasses(),
                 (QVariantList{pass("smooth-steering", smooth), defaultPass("input-deletion")}));
        QCOMPARE(storedComposition(), document);
    }

    // Fixes the exact bytes of the document: no spaces, passes in pipeline order, values turned
    // into text. Keys sort by character code, so the capital "Z" comes before "a" and "b" although
    // it was listed last.
    void writesThePipelineCompactWithSortedStringSettings()
    {
        const QVariantList passes{
            pass("input-deletion", {{QStringLiteral("b"), 2}, {QStringLiteral("a"), true}, {QStringLiteral("Z"), 1.5}}),
            pass("random-steering", {})};
        QCOMPARE(quenwick::app::writeModifierPassDocument(passes),
                 QByteArray(R"([{"id":"input-deletion","settings":{"Z":"1.5","a":"true","b":"2"}},)"
                            R"({"id":"random-steering","settings":{}}])"));
        QCOMPARE(quenwick::app::writeModifierPassDocument({}), QByteArray("[]"));
    }

    // Takes one store through adding, setting and removing passes until the pipeline is empty. The
    // same mutator may be added twice, while an unregistered id is refused.
    void editsThePipeline()
    {
        SearchConfigurationStore configuration;
        QVERIFY(configuration.addModifierPass(QStringLiteral("input-insertion")));
        QVERIFY(configuration.addModifierPass(QStringLiteral("input-insertion")));
        QVERIFY(!configuration.addModifierPass(QStringLiteral("lost-mutator")));
        QCOMPARE(passIds(configuration),
                 (QStringList{"random-steering", "input-insertion", "input-insertion"}));

        // Changes the first of the two input-insertion passes. The pass at index 2 must keep its
        // defaults, which a store keyed by mutator id would not manage.
        QVERIFY(configuration.setModifierPassSetting(1, QStringLiteral("seed"), QStringLiteral("5")));
        // The two passes of one mutator are independent.
        QCOMPARE(configuration.modifierPasses()[2], QVariant(defaultPass("input-insertion")));
        // Settings of a pass live inside the pipeline document; the next check makes sure that no
        // key per mutator is written beside it.
        QCOMPARE(quenwick::app::readModifierPassDocument(storedComposition()), configuration.modifierPasses());
        QVERIFY(!QSettings().contains(QStringLiteral("configuration/mutation/input-insertion/seed")));

        QVERIFY(configuration.removeModifierPass(0));
        QCOMPARE(passIds(configuration), (QStringList{"input-insertion", "input-insertion"}));
        // Indices shift with each removal. Two passes are left here, so index 1 is the last, and
        // after it index 0 is the sole remaining one.
        QVERIFY(configuration.removeModifierPass(1));
        QVERIFY(configuration.removeModifierPass(0));
        QVERIFY(configuration.modifierPasses().isEmpty());
        // Removing the last pass stores an empty array and does not delete the key.
        QCOMPARE(storedComposition(), QByteArray("[]"));

        // An empty pipeline comes back as one migrated pass.
        const SearchConfigurationStore reloaded;
        QCOMPARE(passIds(reloaded), QStringList{"random-steering"});
    }

    // The target index is where the pass stands after the move: moving 0 to 2 in a pipeline of
    // three makes it the last. The refused rows cover the same index, a negative one, and 3, the
    // first index past the end.
    void movesPasses_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QStringList>("order");
        const QStringList unchanged{"random-steering", "smooth-steering", "input-deletion"};
        QTest::newRow("first to last") << 0 << 2 << true
                                       << QStringList{"smooth-steering", "input-deletion", "random-steering"};
        QTest::newRow("last to first") << 2 << 0 << true
                                       << QStringList{"input-deletion", "random-steering", "smooth-steering"};
        QTest::newRow("onto itself") << 1 << 1 << false << unchanged;
        QTest::newRow("negative") << -1 << 0 << false << unchanged;
        QTest::newRow("past the end") << 0 << 3 << false << unchanged;
    }

    void movesPasses()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, moved);
        QFETCH(QStringList, order);
        storePipeline({"random-steering", "smooth-steering", "input-deletion"});
        // Taken before the store is constructed, so a construction that rewrote the document would
        // show up in the refused rows.
        const QByteArray before = storedComposition();
        SearchConfigurationStore configuration;
        QCOMPARE(configuration.moveModifierPass(from, to), moved);
        QCOMPARE(passIds(configuration), order);
        // Ties the bytes to the result: a successful move must change the stored document, and a
        // refused one must leave it identical.
        QCOMPARE(storedComposition() != before, moved);
    }

    // With two passes the valid indices are 0 and 1, so -1 and 2 test directly outside both ends.
    void refusesToRemoveOutsideThePipeline()
    {
        storePipeline({"random-steering", "smooth-steering"});
        SearchConfigurationStore configuration;
        QVERIFY(!configuration.removeModifierPass(-1));
        QVERIFY(!configuration.removeModifierPass(2));
        QCOMPARE(passIds(configuration), (QStringList{"random-steering", "smooth-steering"}));
    }

    // Replacing a pass's mutator starts it again from the new mutator's defaults, but a refused
    // replacement must keep the edited settings.
    void replacesAPassMutator()
    {
        SearchConfigurationStore configuration;
        // Moves the pass away from its defaults first; otherwise a refused call that reset the
        // settings would go unnoticed.
        QVERIFY(configuration.setModifierPassSetting(0, QStringLiteral("seed"), QStringLiteral("42")));
        const QVariantList edited = configuration.modifierPasses();
        // Refused in turn: the mutator the pass already has, an unregistered id, and index 1 in a
        // pipeline of one pass.
        QVERIFY(!configuration.setModifierPassId(0, QStringLiteral("random-steering")));
        QVERIFY(!configuration.setModifierPassId(0, QStringLiteral("lost-mutator")));
        QVERIFY(!configuration.setModifierPassId(1, QStringLiteral("input-deletion")));
        QCOMPARE(configuration.modifierPasses(), edited);
        // Nothing carries over, not even the keys both mutators have.
        QVERIFY(configuration.setModifierPassId(0, QStringLiteral("input-deletion")));
        QCOMPARE(configuration.modifierPasses(), QVariantList{defaultPass("input-deletion")});
    }

    void refusesPassSettingsThatChangeNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Read from the registry, so the "same value" row stays a change to nothing even if the
        // default seed is altered.
        const QString seed = mutatorDefaults("random-steering").value(QStringLiteral("seed")).toString();
        // The key exists for smooth-steering but not for random-steering, so keys are judged by
        // the mutator of the pass.
        QTest::newRow("unknown key") << 0 << "radiusMs" << "5";
        QTest::newRow("same value") << 0 << "seed" << seed;
        QTest::newRow("no such pass") << 1 << "seed" << "5";
    }

    // Each refused call must leave both the pass and the stored document alone. Nothing is stored
    // at the start, so equal bytes also mean that no document with a pass was written.
    void refusesPassSettingsThatChangeNothing()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, value);
        SearchConfigurationStore configuration;
        const QByteArray before = storedComposition();
        QVERIFY(!configuration.setModifierPassSetting(index, key, value));
        QCOMPARE(configuration.modifierPasses(), QVariantList{defaultPass("random-steering")});
        QCOMPARE(storedComposition(), before);
    }

    // An unknown key and the value already in effect are both refused without a write. "false" is
    // refused because it is the default of autoPromoteBest.
    void editsAlgorithmSettings()
    {
        SearchConfigurationStore configuration;
        const QString key = QStringLiteral("configuration/search/basic-brute-force/autoPromoteBest");
        QVERIFY(!configuration.setSearchAlgorithmSetting(QStringLiteral("unknown"), QStringLiteral("true")));
        QVERIFY(!configuration.setSearchAlgorithmSetting(QStringLiteral("autoPromoteBest"), QStringLiteral("false")));
        QVERIFY(!QSettings().contains(key));
        QVERIFY(configuration.setSearchAlgorithmSetting(QStringLiteral("autoPromoteBest"), QStringLiteral("true")));
        QCOMPARE(stored(key).toString(), QStringLiteral("true"));
        // A second, temporary store reads the value, which shows that the edit survives the object
        // that made it.
        QCOMPARE(SearchConfigurationStore().searchAlgorithmSettings().value(QStringLiteral("autoPromoteBest")),
                 QVariant(QStringLiteral("true")));
    }

    // Choosing an id goes through the aliases first, so the result depends on the algorithm it
    // stands for and not on its spelling.
    void selectsAlgorithms()
    {
        SearchConfigurationStore configuration;
        // The alias stands for basic-brute-force, which is already selected, so this is no change.
        QVERIFY(!configuration.setSearchAlgorithmId(QStringLiteral("serial-brute-force")));
        // The setter accepts and stores an unregistered id, unlike construction, which would
        // select the fallback instead. Such a selection has no settings, so setting one is refused
        // below.
        QVERIFY(configuration.setSearchAlgorithmId(QStringLiteral("genetic")));
        QCOMPARE(configuration.searchAlgorithmId(), QStringLiteral("genetic"));
        QVERIFY(configuration.searchAlgorithmSettings().isEmpty());
        QVERIFY(!configuration.setSearchAlgorithmSetting(QStringLiteral("autoPromoteBest"), QStringLiteral("true")));
        QCOMPARE(stored(QStringLiteral("selection/searchAlgorithm")).toString(), QStringLiteral("genetic"));
        // An alias selects the registration's own id.
        QVERIFY(configuration.setSearchAlgorithmId(QStringLiteral("serial-brute-force")));
        QCOMPARE(configuration.searchAlgorithmId(), QStringLiteral("basic-brute-force"));
        QCOMPARE(stored(QStringLiteral("selection/searchAlgorithm")).toString(), QStringLiteral("basic-brute-force"));
    }

    // Switching targets must neither lose a target's edited settings nor carry them over to the
    // next one.
    void keepsEachTargetsSettingsWhenSwitching()
    {
        SearchConfigurationStore configuration;
        QVERIFY(configuration.setEvaluationTargetId(QStringLiteral("point-target")));
        // The last argument asks for the value to be persisted; the test that keeps settings in
        // memory passes false here.
        QVERIFY(configuration.setEvaluationTargetSetting(QStringLiteral("x"), QStringLiteral("12.5"), true));
        // An alias of velocity, so the selected id becomes "velocity" and its settings are the
        // untouched defaults.
        QVERIFY(configuration.setEvaluationTargetId(QStringLiteral("maximum-speed")));
        QCOMPARE(configuration.evaluationTargetId(), QStringLiteral("velocity"));
        QCOMPARE(configuration.evaluationTargetSettings(),
                 toVariantMap(quenwick::FindEvaluationTarget("velocity")->defaultSettings));
        QVERIFY(configuration.setEvaluationTargetId(QStringLiteral("point-target")));
        QCOMPARE(configuration.evaluationTargetSettings().value(QStringLiteral("x")), QVariant(QStringLiteral("12.5")));
        // An unregistered target is accepted like an unregistered algorithm and has no settings.
        QVERIFY(configuration.setEvaluationTargetId(QStringLiteral("no-target")));
        QVERIFY(configuration.evaluationTargetSettings().isEmpty());
    }

    // A value set without persisting is visible in the store at once, while its key stays absent
    // from the settings.
    void keepsUnpersistedTargetSettingsInMemory()
    {
        SearchConfigurationStore configuration;
        QVERIFY(configuration.setEvaluationTargetId(QStringLiteral("volume-entry-time")));
        QVERIFY(configuration.setEvaluationTargetSetting(QStringLiteral("centerX"), QStringLiteral("3"), false));
        QCOMPARE(configuration.evaluationTargetSettings().value(QStringLiteral("centerX")), QVariant(QStringLiteral("3")));
        QVERIFY(!QSettings().contains(QStringLiteral("configuration/evaluation/volume-entry-time/centerX")));
        // The new value is compared with the one in memory, so repeating it reports no change even
        // though this call asks to persist.
        QVERIFY(!configuration.setEvaluationTargetSetting(QStringLiteral("centerX"), QStringLiteral("3"), true));
        // The key "x" belongs to point-target and not to the selected volume target, so it is
        // refused.
        QVERIFY(!configuration.setEvaluationTargetSetting(QStringLiteral("x"), QStringLiteral("3"), true));
    }

    // Settings of a target can be read without selecting it, and doing so leaves the selection as
    // it was.
    void readsAnyTargetsStoredSettings()
    {
        // A polygon holds the separators of the settings file's own syntax.
        const QString polygon = QStringLiteral("-5,-5;5,-5;0,5; 1 ,2");
        {
            // This store lives in a block of its own, so the polygon read below comes from the
            // settings and not from its memory. Switching back to velocity makes the custom volume
            // an unselected target.
            SearchConfigurationStore configuration;
            QVERIFY(configuration.setEvaluationTargetId(QStringLiteral("custom-volume-entry-time")));
            QVERIFY(configuration.setEvaluationTargetSetting(QStringLiteral("polygon"), polygon, true));
            QVERIFY(configuration.setEvaluationTargetId(QStringLiteral("velocity")));
        }
        const SearchConfigurationStore configuration;
        const QVariantMap settings =
            configuration.storedEvaluationTargetSettings(QStringLiteral("custom-volume-entry-time"));
        QCOMPARE(settings.value(QStringLiteral("polygon")).toString(), polygon);
        // The stored polygon must come with all the other settings of the target, not alone, so
        // the count is compared with the full defaults.
        QCOMPARE(settings.size(),
                 toVariantMap(quenwick::FindEvaluationTarget("custom-volume-entry-time")->defaultSettings).size());
        // An unregistered id gives an empty map.
        QVERIFY(configuration.storedEvaluationTargetSettings(QStringLiteral("no-target")).isEmpty());
        QCOMPARE(configuration.evaluationTargetId(), QStringLiteral("velocity"));
    }

    // Compares the option lists with literal ids, labels and component names, so adding, renaming
    // or reordering a registration needs a change here.
    void offersTheRegistriesAsOptions()
    {
        const SearchConfigurationStore configuration;
        const QVariantList algorithms = configuration.searchAlgorithmOptions();
        QCOMPARE(algorithms.size(), 1);
        QCOMPARE(algorithms[0].toMap(), (QVariantMap{{"id", "basic-brute-force"},
                                                     {"label", "Basic bruteforce"},
                                                     {"settingsComponent", "BasicBruteForceSearchSettings.qml"}}));
        QStringList mutators;
        for (const QVariant& option : configuration.modifierOptions()) {
            mutators.append(option.toMap().value(QStringLiteral("id")).toString());
        }
        // Compared as a list, which fixes the order of the mutators as well as their ids.
        QCOMPARE(mutators, (QStringList{"random-steering", "existing-event-perturbation", "smooth-steering",
                                        "input-insertion", "input-deletion"}));
        const QVariantList targets = configuration.evaluationTargetOptions();
        QCOMPARE(targets.size(), 7);
        // Picks the fifth target by position, so a target registered ahead of it would shift this
        // index.
        QCOMPARE(targets[4].toMap(), (QVariantMap{{"id", "custom-volume-entry-time"},
                                                  {"label", "Custom volume entry time"},
                                                  {"settingsComponent", "VolumeEntryEvaluationSettings.qml"}}));
    }

    // The parts themselves look like placeholders. Filling "configuration/%1/%2/%3" with chained
    // arg() calls would put in "search", then the text "%2", and the last call would replace that
    // "%2" and leave "%3" behind. The key must contain both parts unchanged.
    void expandsNoPlaceholderInsideAConfigurationKey()
    {
        QCOMPARE(quenwick::app::configurationSettingsKey(u"search", u"%2", u"%1"),
                 QStringLiteral("configuration/search/%2/%1"));
    }
};

QUENWICK_APP_TEST(SearchConfigurationStoreTest)

}  // namespace search_configuration_store_test

#include "SearchConfigurationStoreTest.moc"
