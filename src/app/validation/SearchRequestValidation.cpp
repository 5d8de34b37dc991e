/*
 * Checks the user's search settings and turns them into a request that can be run. Both entry
 * points go through checkSettings, which returns either the checked values or the first problem as
 * text: ValidateSearchRequest builds the request from those values, while SearchRequestProblem
 * keeps only the message. Paths come first, then the horizon, which the component checks need,
 * then the condition script, the base input script and the options of the chosen backend. The
 * script size test stands apart and is not called by these checks.
 */
#include "app/validation/SearchRequestValidation.h"

#include "app/configuration/SearchConfigurationStore.h"
#include "app/validation/SearchComponentsBuild.h"
#include "search/condition/CompileConditionScript.h"
#include "search/condition/ReadCLocaleNumber.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringView>

#include <cmath>
#include <variant>

namespace quenwick::app {

namespace search_request_validation_detail {

SearchRequestValidation failure(QString message)
{
    return {std::nullopt, std::move(message)};
}

// Blanks around a number make it no whole number: the text is held as typed.
std::optional<qulonglong> wholeNumber(const QString& text)
{
    if (text.trimmed() != text) {
        return std::nullopt;
    }
    // Empty text and numbers too large for the type leave ok false and give no value.
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// Like wholeNumber but limited to the range of uint, so "4294967296" is refused here instead of
// being cut down by a later cast.
std::optional<uint> wholeUnsigned(const QString& text)
{
    if (text.trimmed() != text) {
        return std::nullopt;
    }
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

bool readableDirectory(const QFileInfo& info)
{
    return info.exists() && info.isDir() && info.isReadable();
}

bool readableFile(const QFileInfo& info)
{
    return info.exists() && info.isFile() && info.isReadable();
}

// The leading number as the C library reads it ("12abc" is 12). What is
// not finite is refused: a NaN point would make every distance NaN.
std::optional<double> leadingFiniteNumber(const QVariantMap& settings, const QString& key)
{
    if (!settings.contains(key)) {
        return std::nullopt;
    }
    // The byte array is kept in a variable because the reader gets a bare pointer into it. A
    // result of 0 means that no number was read.
    const QByteArray text = settings.value(key).toString().toUtf8();
    double value = 0.0;
    if (ReadCLocaleNumber(text.constData(), value) == 0 || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<ConditionExternalValue> targetPoint(const QVariantMap& settings)
{
    const auto x = leadingFiniteNumber(settings, QStringLiteral("x"));
    const auto y = leadingFiniteNumber(settings, QStringLiteral("y"));
    const auto z = leadingFiniteNumber(settings, QStringLiteral("z"));
    // A point needs all three coordinates; one that is missing or unreadable refuses the whole
    // point instead of defaulting to 0.
    if (!x || !y || !z) {
        return std::nullopt;
    }
    return ConditionExternalValue{*x, *y, *z, true};
}

}  // namespace search_request_validation_detail

bool isWithinScriptBound(const QString& script)
{
    // A code unit takes one to three bytes.
    const auto limit = static_cast<qsizetype>(kMaximumInputScriptBytes);
    // Every code unit takes at least one byte, so more units than the limit can never fit.
    if (script.size() > limit) {
        return false;
    }
    // Checked a block at a time: a stored script is mostly ASCII, one byte a unit.
    if (script.size() * 3 <= limit || QtPrivate::isAscii(QStringView(script))) {
        return true;
    }
    // Counted, not converted: the script may run to many megabytes. A
    // surrogate pair takes four bytes, two for each half; an unpaired one
    // converts to a three-byte replacement.
    qsizetype bytes = 0;
    const QChar* units = script.constData();
    for (qsizetype index = 0; index < script.size(); ++index) {
        const char16_t unit = units[index].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            // The length test keeps the look at the next unit inside the string when a high
            // surrogate comes last.
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && index + 1 < script.size() && units[index + 1].isLowSurrogate()) {
            bytes += 4;
            // The low half is already counted in the four bytes; without this step it would add
            // three more as an unpaired one.
            ++index;
        } else {
            bytes += 3;
        }
    }
    return bytes <= limit;
}

namespace search_request_validation_detail {

// What the checks found that the request is built from.
struct CheckedSettings {
    QFileInfo packs;
    QFileInfo replay;
    std::uint32_t horizonMs = 0;
    SearchComponents components;
    ConditionScriptCompilation condition;
    // Stays 1 unless the chosen backend reads a count: CUDA with calibration enabled leaves it
    // alone.
    std::uint32_t parallelCount = 1;
};

// The checks in their order: what the request needs, or the first problem.
std::variant<CheckedSettings, QString> checkSettings(const SearchRequestSettings& settings,
                                                    const SearchConfigurationStore& store)
{
    CheckedSettings checked;
    // Only the first problem is reported, so the order of the checks decides which message the
    // user sees when several settings are wrong.
    if (settings.packsDirectory.isEmpty()) {
        return QStringLiteral("Select a Packs directory.");
    }
    checked.packs = QFileInfo(settings.packsDirectory);
    if (!readableDirectory(checked.packs)) {
        return QStringLiteral("The Packs path must be a readable directory.");
    }
    if (settings.replayPath.isEmpty()) {
        return QStringLiteral("Select a replay or challenge file.");
    }
    checked.replay = QFileInfo(settings.replayPath);
    if (!readableFile(checked.replay)) {
        return QStringLiteral("The scenario path must be a readable file.");
    }
    const auto horizon = wholeNumber(settings.simulationHorizonMs);
    // The lower bound is needed beside the alignment test, since 0 is a multiple of 10 too. 10
    // passes and 15 is refused.
    if (!horizon || *horizon % 10 != 0 || *horizon < 10 || *horizon > kMaximumSimulationHorizonMs) {
        return QStringLiteral("Simulation horizon must be a whole number of milliseconds between 10 and %1, "
                              "aligned to 10 ms.")
            .arg(kMaximumSimulationHorizonMs);
    }
    // Narrowed only after the upper bound has been checked on the 64-bit value.
    checked.horizonMs = static_cast<std::uint32_t>(*horizon);
    SearchComponentsValidation components = BuildSearchComponents(store, kValidationTickMs, checked.horizonMs);
    if (!components.components) {
        return components.message;
    }
    // The message was empty in this case, so only the components are taken over, by move.
    checked.components = std::move(*components.components);

    ConditionExternalValues externals;
    // Only a point target gives the script an external value; for any other target the externals
    // stay empty.
    if (store.evaluationTargetId() == QLatin1String("point-target")) {
        const auto point = targetPoint(store.evaluationTargetSettings());
        if (!point) {
            return QStringLiteral("Point target cannot be exposed to the condition script.");
        }
        externals.emplace("bf_target_point", *point);
    }
    // The UTF-8 copy lives only until this statement ends, so the compilation's result must not
    // keep a view into it.
    checked.condition = CompileConditionScript(textView(settings.conditionScript.toUtf8()), externals);
    if (checked.condition.error) {
        return QString::fromStdString(*checked.condition.error);
    }
    // This error was found before the call and is handed in with the settings; here it only gets
    // its place in the order of messages.
    if (!settings.baseInputScriptError.isEmpty()) {
        return settings.baseInputScriptError;
    }

    // The worker count is read for this backend alone, so unusable text in that field does not
    // block a search on another one.
    if (settings.backend == SearchBackend::MultiThreadedCpu) {
        const auto workers = wholeUnsigned(settings.cpuWorkerCount);
        if (!workers || *workers < 1 || *workers > kMaximumCpuWorkerCount) {
            return QStringLiteral("CPU worker threads must be a whole number between 1 and %1.")
                .arg(kMaximumCpuWorkerCount);
        }
        checked.parallelCount = *workers;
    }
    if (settings.backend == SearchBackend::Cuda) {
        if (store.evaluationTargetId() == QLatin1String("custom-volume-entry-time")) {
            return QStringLiteral("Custom volume targets currently require a CPU physics backend.");
        }
        // With calibration enabled the sample count is not read at all, and bad text there is no
        // problem.
        if (!settings.cudaCalibrationEnabled) {
            const auto samples = wholeUnsigned(settings.cudaParallelSampleCount);
            if (!samples || *samples == 0) {
                return QStringLiteral("CUDA parallel samples must be a positive whole number.");
            }
            checked.parallelCount = *samples;
        }
    }
    return checked;
}

}  // namespace search_request_validation_detail

SearchRequestValidation ValidateSearchRequest(const SearchRequestSettings& settings,
                                              const SearchConfigurationStore& store)
{
    using namespace search_request_validation_detail;
    // Not const, so that the components and the compiled condition can be moved into the request
    // instead of copied.
    auto outcome = checkSettings(settings, store);
    if (const QString* problem = std::get_if<QString>(&outcome)) {
        return failure(*problem);
    }
    // The text alternative has been ruled out above, so this get cannot throw.
    CheckedSettings& checked = std::get<CheckedSettings>(outcome);
    // Absolute paths keep the request valid if the working directory changes before it is run.
    SearchRequest request(checked.packs.absoluteFilePath().toStdString(),
                          checked.replay.absoluteFilePath().toStdString());
    request.backend = settings.backend;
    request.concurrency = checked.parallelCount;
    // The calibration flag counts only together with CUDA; one left on from earlier is cleared for
    // a CPU backend.
    request.cudaCalibrationEnabled = settings.backend == SearchBackend::Cuda && settings.cudaCalibrationEnabled;
    request.searchAlgorithm = std::move(checked.components.algorithm);
    request.modifierPasses = std::move(checked.components.modifiers);
    request.evaluationTarget = std::move(checked.components.evaluationTarget);
    // The checks found it readable, with every time placeable.
    request.baseScriptEvents = ParseDebuggerInputScript(textView(settings.baseInputScript.toUtf8())).events;
    request.cudaSessionSpecializationEnabled = settings.cudaSessionSpecializationEnabled;
    request.simulationHorizonMs = checked.horizonMs;
    request.conditionProgram = std::move(checked.condition.condition);
    return {std::move(request), QString()};
}

QString SearchRequestProblem(const SearchRequestSettings& settings, const SearchConfigurationStore& store)
{
    // Runs the full checks, including the trial builds and the script compilation, so it costs
    // nearly as much as validating. An empty string means that no problem was found.
    const auto outcome = search_request_validation_detail::checkSettings(settings, store);
    const QString* problem = std::get_if<QString>(&outcome);
    return problem != nullptr ? *problem : QString();
}

}  // namespace quenwick::app
