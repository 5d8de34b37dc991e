// The request's checks run in a fixed order and the first failure is the
// message; a request that passes carries every setting as the search needs it.

#include "app/configuration/SearchConfigurationStore.h"
#include "app/validation/SearchComponentsBuild.h"
#include "app/validation/SearchRequestValidation.h"
#include "harness/AppSearchGame.h"
#include "harness/AppTestCase.h"
#include "search/records/ModifierTimeSettings.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace search_request_validation_test {

using namespace quenwick;
using namespace quenwick::app;
using namespace quenwick::test;

// The starting point that each row changes. Numbers are text, as typed into the window. The worker
// and sample counts are valid too, so a row that only switches the backend does not fail on them.
SearchRequestSettings validSettings()
{
    const AppSearchGame& game = AppSearchGame::get();
    SearchRequestSettings settings;
    settings.packsDirectory = game.packsDirectory();
    settings.replayPath = game.replayPath();
    settings.simulationHorizonMs = QStringLiteral("6000");
    settings.cpuWorkerCount = QStringLiteral("4");
    settings.cudaParallelSampleCount = QStringLiteral("256");
    return settings;
}

using Edit = void (*)(SearchRequestSettings&, SearchConfigurationStore&);

}  // namespace search_request_validation_test

// The macro specializes a Qt template and so has to stand at global scope, which is why the
// namespace is closed and opened again around it. It must also come before the first
// addColumn<Edit>() and QFETCH of an Edit.
Q_DECLARE_METATYPE(search_request_validation_test::Edit)

namespace search_request_validation_test {

class SearchRequestValidationTest : public AppTestCase {
    Q_OBJECT

private slots:
    // Each row holds an edit of the valid settings and the message expected afterwards. An empty
    // message means that the request must pass, and a leading '@' means that only the beginning of
    // the message is compared.
    void theFirstFailingCheckIsReported_data()
    {
        // An Edit is a plain function pointer, so its lambda cannot capture anything. Rows made in
        // a loop therefore carry an empty edit and put their value between quotes in the row name,
        // where the test function reads it back.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("message");
        // These texts are compared in full, so a change of a limit or of the wording has to be
        // made here as well.
        const QString horizon = QStringLiteral(
            "Simulation horizon must be a whole number of milliseconds between 10 and 2147481030, aligned to 10 ms.");
        const QString workers = QStringLiteral("CPU worker threads must be a whole number between 1 and 256.");
        const QString samples = QStringLiteral("CUDA parallel samples must be a positive whole number.");
        const QString point = QStringLiteral("point target settings contain invalid values");

        // The explicit Edit(...) turns the generic lambda into the column's type. QTest checks the
        // type of each value against its column, and a bare lambda would not match.
        QTest::newRow("valid") << Edit([](auto&, auto&) {}) << QString();
        // Both paths are missing, and only the Packs message is expected, which fixes that check
        // as the earlier one.
        QTest::newRow("no packs, no replay") << Edit([](auto& s, auto&) {
            s.packsDirectory.clear();
            s.replayPath.clear();
        }) << "Select a Packs directory.";
        // Spaces count as a path that was given, so the complaint is about the directory and not
        // about a missing choice.
        QTest::newRow("blank packs") << Edit([](auto& s, auto&) { s.packsDirectory = "   "; })
                                     << "The Packs path must be a readable directory.";
        // The path exists but is of the wrong kind; the replay row below swaps the two the other
        // way round.
        QTest::newRow("packs is a file") << Edit([](auto& s, auto&) { s.packsDirectory = s.replayPath; })
                                         << "The Packs path must be a readable directory.";
        QTest::newRow("no replay") << Edit([](auto& s, auto&) { s.replayPath.clear(); })
                                   << "Select a replay or challenge file.";
        QTest::newRow("replay is a folder") << Edit([](auto& s, auto&) { s.replayPath = s.packsDirectory; })
                                            << "The scenario path must be a readable file.";
        QTest::newRow("replay missing") << Edit([](auto& s, auto&) { s.replayPath += ".gone"; })
                                        << "The scenario path must be a readable file.";
        // Each text breaks one rule: a space on either side, 6005 off the 10 ms grid, 0 and -10
        // below the minimum, exponent notation, 2147481040 one step above the maximum, and no text
        // at all.
        const char* badHorizons[] = {" 6000", "6000 ", "6005", "0", "-10", "6e3", "2147481040", ""};
        for (const char* text : badHorizons) {
            QTest::newRow(qPrintable(QStringLiteral("horizon '%1'").arg(text)))
                << Edit([](auto&, auto&) {}) << horizon;
        }
        // The upper limit itself is accepted; ten more is refused in the list above.
        QTest::newRow("largest horizon") << Edit([](auto& s, auto&) { s.simulationHorizonMs = "2147481030"; })
                                         << QString();
        // The pass's window shrinks to fit; the target still looks to 6 s.
        QTest::newRow("horizon shorter than the evaluation")
            << Edit([](auto& s, auto&) { s.simulationHorizonMs = "10"; })
            << "Evaluation maximum time 6000 ms exceeds the Simulation horizon of 10 ms.";
        // A new store starts with one pass, so removing index 0 leaves none.
        QTest::newRow("no pass") << Edit([](auto&, auto& store) { store.removeModifierPass(0); })
                                 << "Add at least one input modifier pass.";
        // Two passes are added to the one the store starts with, so index 2 is the third. The
        // message counts from 1 and says "Modifier pass 3", while the setter counts from 0.
        QTest::newRow("third pass") << Edit([](auto&, auto& store) {
            store.addModifierPass("input-insertion");
            store.addModifierPass("random-steering");
            store.setModifierPassSetting(2, "minTimeMs", "abc");
        }) << "@Modifier pass 3: ";
        // 7000 is refused against the 6000 ms horizon of validSettings(), and the message names
        // both numbers.
        QTest::newRow("evaluation too late") << Edit([](auto&, auto& store) {
            store.setEvaluationTargetSetting("maxTimeMs", "7000", false);
        }) << "Evaluation maximum time 7000 ms exceeds the Simulation horizon of 6000 ms.";
        // The comparison lacks its right side. Only the line reference is compared, so the
        // parser's wording may change freely.
        QTest::newRow("condition") << Edit([](auto& s, auto&) { s.conditionScript = "speed >"; })
                                   << "@Condition line 1";
        // The condition may read bf_target_point while the point target is selected. The next row
        // uses the same script without selecting that target, and there it must fail.
        QTest::newRow("point in the condition") << Edit([](auto& s, auto& store) {
            store.setEvaluationTargetId("point-target");
            store.setEvaluationTargetSetting("x", "12.5", true);
            s.conditionScript = "distance(car.pos, var(bf_target_point)) < 3";
        }) << QString();
        QTest::newRow("point elsewhere") << Edit([](auto& s, auto&) {
            s.conditionScript = "distance(car.pos, var(bf_target_point)) < 3";
        }) << "@Condition line 1";
        // strtod reads most of these; a point that is not finite would make
        // every distance NaN and every run equal.
        for (const char* text : {"abc", "12abc", "nan", "inf", "-infinity", "1e999"}) {
            QTest::newRow(qPrintable(QStringLiteral("point '%1'").arg(text))) << Edit([](auto&, auto&) {}) << point;
        }
        // An error already found in the input script is passed on word for word.
        QTest::newRow("script error") << Edit([](auto& s, auto&) { s.baseInputScriptError = "Line 2: bad"; })
                                      << "Line 2: bad";
        // 256 is the largest count accepted; the loop below tries 257, 0 and a leading space.
        QTest::newRow("256 workers") << Edit([](auto& s, auto&) {
            s.backend = SearchBackend::MultiThreadedCpu;
            s.cpuWorkerCount = "256";
        }) << QString();
        for (const char* text : {"257", "0", " 4"}) {
            QTest::newRow(qPrintable(QStringLiteral("workers '%1'").arg(text))) << Edit([](auto&, auto&) {}) << workers;
        }
        // The backend left in place by validSettings() does not use the worker count, so even "x"
        // must not stop the request.
        QTest::newRow("workers unread elsewhere") << Edit([](auto& s, auto&) { s.cpuWorkerCount = "x"; })
                                                  << QString();
        // With calibration on, the sample count is not what stops this request; the target is
        // refused because of the backend.
        QTest::newRow("cuda custom volume") << Edit([](auto& s, auto& store) {
            s.backend = SearchBackend::Cuda;
            s.cudaCalibrationEnabled = true;
            store.setEvaluationTargetId("custom-volume-entry-time");
        }) << "Custom volume targets currently require a CPU physics backend.";
        // Calibration is left as validSettings() has it, so the sample count is read and 0 is
        // refused.
        QTest::newRow("cuda samples") << Edit([](auto& s, auto&) {
            s.backend = SearchBackend::Cuda;
            s.cudaParallelSampleCount = "0";
        }) << samples;
        // Calibration makes the typed sample count irrelevant, so text that is not a number
        // passes.
        QTest::newRow("cuda calibrates") << Edit([](auto& s, auto&) {
            s.backend = SearchBackend::Cuda;
            s.cudaCalibrationEnabled = true;
            s.cudaParallelSampleCount = "many";
        }) << QString();
    }

    // Applies the row's edit, then the value quoted in the row name if there is one, and compares
    // the result of the full validation with that of the message-only check.
    void theFirstFailingCheckIsReported()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, message);
        SearchRequestSettings settings = validSettings();
        SearchConfigurationStore store;
        edit(settings, store);
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        // Takes the text between the first and second quote, with its spaces kept: "horizon '
        // 6000'" gives " 6000", and "horizon ''" gives an empty string.
        const auto quoted = [&row] { return row.section('\'', 1, 1); };
        // The quote belongs to the prefix. Without it the row "horizon shorter than the
        // evaluation" would match as well and lose its 10 ms to an empty text; "point elsewhere"
        // and "workers unread elsewhere" need the same care below.
        if (row.startsWith("horizon '")) {
            settings.simulationHorizonMs = quoted();
        } else if (row.startsWith("point '")) {
            // The target is selected first because the setter below names only the setting and not
            // the target it belongs to.
            store.setEvaluationTargetId("point-target");
            store.setEvaluationTargetSetting("z", quoted(), true);
        } else if (row.startsWith("workers '")) {
            settings.backend = SearchBackend::MultiThreadedCpu;
            settings.cpuWorkerCount = quoted();
        }
        const SearchRequestValidation validation = ValidateSearchRequest(settings, store);
        // The '@' is a mark for this test and not part of the message, so mid(1) drops it before
        // the comparison.
        if (message.startsWith('@')) {
            QVERIFY2(validation.message.startsWith(message.mid(1)), qPrintable(validation.message));
        } else {
            QCOMPARE(validation.message, message);
        }
        // A request is present exactly when there is no message; callers may test either one.
        QCOMPARE(validation.request.has_value(), validation.message.isEmpty());
        // The window's refresh asks only for the message.
        QCOMPARE(SearchRequestProblem(settings, store), validation.message);
    }

    // Uses values that differ from validSettings(), so that a setting which is dropped or replaced
    // on the way shows up in the request.
    void aValidRequestCarriesEverySetting()
    {
        SearchRequestSettings settings = validSettings();
        settings.backend = SearchBackend::MultiThreadedCpu;
        settings.cpuWorkerCount = "3";
        // Switched on although the backend is a CPU one; the request must come out with
        // calibration off.
        settings.cudaCalibrationEnabled = true;
        settings.cudaSessionSpecializationEnabled = false;
        settings.simulationHorizonMs = "5000";
        // Two events with a comment line between them. Times are in seconds here and in
        // milliseconds in the request, so 1.50 becomes 1500.
        settings.baseInputScript = "0.00 press up\n# then\n1.50 steer -200\n";
        // Nothing but blanks and line breaks counts as no condition, so the request holds no
        // program.
        settings.conditionScript = "  \n\n";
        // Written before the store is built, so that the store finds it as a saved choice. The
        // request is expected to carry the id "velocity" for it.
        QSettings().setValue("selection/evaluationTarget", "maximum-speed");
        SearchConfigurationStore store;
        // Equal to the horizon, which is allowed; only a later time is refused, as 7000 is against
        // 6000 in the rows above.
        store.setEvaluationTargetSetting("maxTimeMs", "5000", true);
        const SearchRequestValidation validation = ValidateSearchRequest(settings, store);
        // On failure the macro returns from the function, so the dereference below is reached only
        // when there is a request.
        QVERIFY2(validation.request, qPrintable(validation.message));
        // A reference into validation, which therefore has to stay alive to the end of the test.
        const SearchRequest& request = *validation.request;
        QCOMPARE(QString::fromStdString(request.packsDirectory), QFileInfo(settings.packsDirectory).absoluteFilePath());
        QCOMPARE(request.backend, SearchBackend::MultiThreadedCpu);
        QCOMPARE(request.concurrency, 3u);
        QVERIFY(!request.cudaCalibrationEnabled);
        QVERIFY(!request.cudaSessionSpecializationEnabled);
        QCOMPARE(request.simulationHorizonMs, 5000u);
        QCOMPARE(request.evaluationTarget.id, std::string("velocity"));
        QCOMPARE(request.searchAlgorithm.id, std::string("basic-brute-force"));
        QCOMPARE(request.modifierPasses.size(), std::size_t{1});
        // The typed window stays; the search limits it to the horizon itself.
        QCOMPARE(request.modifierPasses[0].settings.at("maxTimeMs"), std::string("5990"));
        // The comment line of the script yields no event.
        QCOMPARE(request.baseScriptEvents.size(), std::size_t{2});
        QCOMPARE(request.baseScriptEvents[1].timeMs, std::uint64_t{1500});
        QCOMPARE(request.baseScriptEvents[1].analog, -200);
        QVERIFY(!request.conditionProgram);
    }

    // The count typed for samples is no number at all, yet the request passes and its concurrency
    // is 1.
    void cudaCalibrationRunsOneSampleCount()
    {
        SearchRequestSettings settings = validSettings();
        settings.backend = SearchBackend::Cuda;
        settings.cudaCalibrationEnabled = true;
        settings.cudaParallelSampleCount = "no number";
        SearchConfigurationStore store;
        const SearchRequestValidation validation = ValidateSearchRequest(settings, store);
        QVERIFY2(validation.request, qPrintable(validation.message));
        QCOMPARE(validation.request->concurrency, 1u);
        QVERIFY(validation.request->cudaCalibrationEnabled);
    }

    void modifierTimesAreLimitedToTheHorizon_data()
    {
        // QFETCH checks types at run time, which is why the rows write 10u and qint64(6000): a
        // plain int would not match the uint and qint64 columns.
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<uint>("tick");
        QTest::addColumn<qint64>("horizon");
        QTest::addColumn<QString>("limitedMinimum");
        QTest::addColumn<QString>("limitedMaximum");
        // 5990 is the last tick before 6000, one step of 10 ms below the horizon, so nothing
        // changes.
        QTest::newRow("fits") << "1000" << "5990" << 10u << qint64(6000) << "1000" << "5990";
        // The maximum falls to 3000 - 10 = 2990, while the minimum of 1000 already lies below that
        // and stays.
        QTest::newRow("shorter horizon") << "1000" << "5990" << 10u << qint64(3000) << "1000" << "2990";
        // A tick of 0 gives no grid to place times on, and both ends become 0.
        QTest::newRow("no tick") << "1000" << "5990" << 0u << qint64(6000) << "0" << "0";
        // Text with a sign, or with more digits than 64 bits can hold, is returned as it was typed
        // instead of being limited. Here 3000 would otherwise have cut the maximum to 2990.
        QTest::newRow("signed") << "+1000" << "99999999999999999999" << 10u << qint64(3000) << "+1000"
                                << "99999999999999999999";
    }

    void modifierTimesAreLimitedToTheHorizon()
    {
        QFETCH(QString, minimum);
        QFETCH(QString, maximum);
        QFETCH(uint, tick);
        QFETCH(qint64, horizon);
        QFETCH(QString, limitedMinimum);
        QFETCH(QString, limitedMaximum);
        const SettingsMap settings{{"minTimeMs", minimum.toStdString()}, {"maxTimeMs", maximum.toStdString()}};
        const SettingsMap limited = ClampModifierTimeSettings(settings, tick, horizon);
        QCOMPARE(QString::fromStdString(limited.at("minTimeMs")), limitedMinimum);
        QCOMPARE(QString::fromStdString(limited.at("maxTimeMs")), limitedMaximum);
    }

    // The bound is on the script's UTF-8 bytes, as the worker counts them;
    // around it, with one- to four-byte characters and a lone surrogate.
    void theScriptBoundCountsUtf8Bytes_data()
    {
        QTest::addColumn<QString>("script");
        // Signed like QString's lengths, so that the subtractions and comparisons below do not mix
        // signed and unsigned values.
        const qsizetype limit = static_cast<qsizetype>(kMaximumInputScriptBytes);
        // One character that takes four bytes in UTF-8 but two units in a QString. Counting units
        // instead of bytes would see only half of its size.
        const QString pair = QString::fromUtf8("\xf0\x9f\x9a\x97");
        // Half of such a pair, which is not a valid character by itself; the bound has to count
        // whatever toUtf8() writes for it.
        const QString loneHigh(QChar(0xD83D));
        QTest::newRow("ascii at the bound") << QString(limit, u'a');
        QTest::newRow("ascii past the bound") << QString(limit + 1, u'a');
        QTest::newRow("two-byte at the bound") << QString(limit / 2, QChar(0xE9));
        QTest::newRow("two-byte past the bound") << QString(limit / 2, QChar(0xE9)) + u'a';
        // The division rounds down, so the 'a' fills up a byte of the remainder. The row after it
        // takes one whole character more, which exceeds the limit whatever the remainder is.
        QTest::newRow("three-byte at the bound") << QString(limit / 3, QChar(0x20AC)) + u'a';
        QTest::newRow("three-byte past the bound") << QString(limit / 3 + 1, QChar(0x20AC));
        QTest::newRow("pairs at the bound") << pair.repeated(limit / 4);
        QTest::newRow("pairs past the bound") << pair.repeated(limit / 4) + u'a';
        QTest::newRow("lone surrogates at the bound") << loneHigh.repeated(limit / 3) + u'a';
        QTest::newRow("a lone high half at the end") << QString(limit - 3, u'a') + loneHigh;
        // first(3) keeps one whole pair and the first half of the second. The letters and the
        // whole pair make exactly the limit, so the half at the end goes past it.
        QTest::newRow("a pair split by the end") << QString(limit - 4, u'a') + pair.repeated(2).first(3);
    }

    void theScriptBoundCountsUtf8Bytes()
    {
        QFETCH(QString, script);
        // The expected answer is worked out from a real conversion and not stored in the row, so
        // the test holds for any value of the limit.
        QCOMPARE(isWithinScriptBound(script),
                 script.toUtf8().size() <= static_cast<qsizetype>(kMaximumInputScriptBytes));
    }

    // Compares the passes before and after a draw, draws again with the same number, and then
    // reads the saved state through a second store.
    void seedsAreRedrawnAndSaved()
    {
        SearchConfigurationStore store;
        store.addModifierPass("smooth-steering");
        const QVariantList before = store.modifierPasses();
        QVERIFY(store.randomizeModifierSeeds(42));
        const QVariantList after = store.modifierPasses();
        QCOMPARE(after.size(), before.size());
        for (qsizetype index = 0; index < after.size(); ++index) {
            const QString oldSeed = before[index].toMap()["settings"].toMap()["seed"].toString();
            const QString newSeed = after[index].toMap()["settings"].toMap()["seed"].toString();
            // A missing "settings" or "seed" entry reads as an empty string, which would differ
            // from the old seed and slip through the next check.
            QVERIFY(!newSeed.isEmpty());
            QVERIFY(newSeed != oldSeed);
        }
        // The same generator seed draws the same seeds, and never the stored one.
        QVERIFY(store.randomizeModifierSeeds(42));
        // The first call stored what 42 draws first. The second call starts from the same draws,
        // finds them already stored and has to move on to others.
        QVERIFY(store.modifierPasses() != after);
        // Built after the change, so it can know the new seeds only if the first store has saved
        // them.
        const SearchConfigurationStore reloaded;
        QCOMPARE(reloaded.modifierPasses(), store.modifierPasses());
    }
};

QUENWICK_APP_TEST(SearchRequestValidationTest)

}  // namespace search_request_validation_test

#include "SearchRequestValidationTest.moc"
