// The plain settings on their own: each under its key, written only when it
// changes, and read back with its default where nothing is stored.
#include "app/configuration/PlainSearchSettings.h"
#include "harness/AppTestCase.h"

#include <QtCore/QSettings>
#include <QtTest/QTest>

#include <functional>
#include <vector>

namespace plain_search_settings_test {

using quenwick::SearchBackend;
using quenwick::app::PlainSearchSettings;

// One setting: its key, its default, a value to set, and how it is read
// and set as text.
struct Row {
    // Also serves as the failure message of the QVERIFY2 checks, so a failing row names its
    // setting.
    const char* key;
    QString defaultValue;
    // Must differ from the default, because the test expects setting it to report a change.
    QString newValue;
    // Text and on/off settings both pass through text here, so one loop can check them all.
    std::function<QString(const PlainSearchSettings&)> get;
    // Returns what the setter returns: whether the value changed.
    std::function<bool(PlainSearchSettings&, const QString&)> set;
};

// Spells a flag the way QVariant turns a bool into text, so the same row value can be compared
// with the getter and with what QSettings holds.
QString Text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::vector<Row> Rows()
{
    // The setters of the on/off rows capture this by copy, because they are called after Rows()
    // has returned.
    const auto on = [](const QString& value) { return value == QLatin1String("true"); };
    return {
        {"paths/packsDirectory", "", "/game/Packs", [](const auto& s) { return s.packsDirectory(); },
         [](auto& s, const QString& v) { return s.setPacksDirectory(v); }},
        {"paths/replayPath", "", "/game/A.Replay.Gbx", [](const auto& s) { return s.replayPath(); },
         [](auto& s, const QString& v) { return s.setReplayPath(v); }},
        {"search/simulationHorizonMs", "6000", "12000", [](const auto& s) { return s.simulationHorizonMs(); },
         [](auto& s, const QString& v) { return s.setSimulationHorizonMs(v); }},
        {"backends/cpu/workerCount", "3", "7", [](const auto& s) { return s.cpuWorkerCount(); },
         [](auto& s, const QString& v) { return s.setCpuWorkerCount(v); }},
        {"backends/cuda/parallelSampleCount", "256", "1024", [](const auto& s) { return s.cudaParallelSampleCount(); },
         [](auto& s, const QString& v) { return s.setCudaParallelSampleCount(v); }},
        {"backends/cuda/calibrationEnabled", "false", "true",
         [](const auto& s) { return Text(s.cudaCalibrationEnabled()); },
         [on](auto& s, const QString& v) { return s.setCudaCalibrationEnabled(on(v)); }},
        {"backends/cuda/sessionSpecializationEnabled", "true", "false",
         [](const auto& s) { return Text(s.cudaSessionSpecializationEnabled()); },
         [on](auto& s, const QString& v) { return s.setCudaSessionSpecializationEnabled(on(v)); }},
        {"search/randomizeSeedsOnStart", "true", "false", [](const auto& s) { return Text(s.randomizeSeedsOnStart()); },
         [on](auto& s, const QString& v) { return s.setRandomizeSeedsOnStart(on(v)); }},
        {"viewer/drawTargetsThroughBlocks", "false", "true",
         [](const auto& s) { return Text(s.drawTargetsThroughBlocks()); },
         [on](auto& s, const QString& v) { return s.setDrawTargetsThroughBlocks(on(v)); }},
        {"appearance/darkMode", "false", "true", [](const auto& s) { return Text(s.darkMode()); },
         [on](auto& s, const QString& v) { return s.setDarkMode(on(v)); }},
    };
}

// Runs the settings class against the real QSettings of the test process. Both tests expect their
// keys to be absent when they start. Because the class is declared in a .cpp file, its moc output
// is included at the end of the file.
class PlainSearchSettingsTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    // Takes each row through the same steps: read the default, set the default, set a new value,
    // set it again, and read it with a second object.
    void eachSettingIsWrittenOnlyWhenItChangesAndReadBack()
    {
        for (const Row& row : Rows()) {
            PlainSearchSettings settings(QStringLiteral("3"));
            settings.read();
            QCOMPARE(row.get(settings), row.defaultValue);
            // Setting the value already in effect reports no change and must leave no key behind,
            // so a default is not fixed in the user's settings merely by being set.
            QVERIFY2(!row.set(settings, row.defaultValue), row.key);
            QVERIFY2(!QSettings().contains(row.key), row.key);

            QVERIFY2(row.set(settings, row.newValue), row.key);
            QCOMPARE(row.get(settings), row.newValue);
            // Asks QSettings directly, so a setter that changed just the object in memory would
            // fail here.
            QCOMPARE(QSettings().value(row.key).toString(), row.newValue);
            QVERIFY2(!row.set(settings, row.newValue), row.key);

            // A fresh object has nothing in memory from the set above, so the value it returns
            // after read() comes from the stored key.
            PlainSearchSettings reread(QStringLiteral("3"));
            reread.read();
            QCOMPARE(row.get(reread), row.newValue);
        }
        // Nothing else was written.
        QCOMPARE(QSettings().allKeys().size(), static_cast<qsizetype>(Rows().size()));
    }

    // The backend stands apart from the rows because its setter takes two values: the enum that
    // the getter returns and the id text that is stored.
    void theBackendIsStoredByItsIdAndAnUnknownOneReadsAsTheReference()
    {
        PlainSearchSettings settings(QStringLiteral("3"));
        settings.read();
        QCOMPARE(settings.simulationBackend(), SearchBackend::Reference);
        // The reference backend is already selected with nothing stored, so choosing it is no
        // change and writes no key.
        QVERIFY(!settings.setSimulationBackend(SearchBackend::Reference, QStringLiteral("reference")));
        QVERIFY(!QSettings().contains("selection/simulationBackend"));
        QVERIFY(settings.setSimulationBackend(SearchBackend::OptimizedCpu, QStringLiteral("optimized-cpu")));
        QCOMPARE(QSettings().value("selection/simulationBackend").toString(), QStringLiteral("optimized-cpu"));

        // Puts an id no backend has straight into the settings, past the setter, as a settings
        // file with an unknown id would hold it. Reading it must give the reference backend.
        QSettings().setValue("selection/simulationBackend", QStringLiteral("no-such-backend"));
        PlainSearchSettings reread(QStringLiteral("3"));
        reread.read();
        QCOMPARE(reread.simulationBackend(), SearchBackend::Reference);
    }
};

QUENWICK_APP_TEST(PlainSearchSettingsTest)

}  // namespace plain_search_settings_test

#include "PlainSearchSettingsTest.moc"
