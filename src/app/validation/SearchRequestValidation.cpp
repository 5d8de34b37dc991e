#include "app/validation/SearchRequestValidation.h"

#include "app/configuration/SearchConfigurationStore.h"
#include "app/validation/SearchComponentsBuild.h"
#include "search/condition/CompileConditionScript.h"
#include "search/condition/ReadCLocaleNumber.h"

#include <QtCore/QFileInfo>

#include <cmath>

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
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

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
    if (script.size() > limit) {
        return false;
    }
    if (script.size() * 3 <= limit) {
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
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && index + 1 < script.size() && units[index + 1].isLowSurrogate()) {
            bytes += 4;
            ++index;
        } else {
            bytes += 3;
        }
    }
    return bytes <= limit;
}

SearchRequestValidation ValidateSearchRequest(const SearchRequestSettings& settings,
                                              const SearchConfigurationStore& store)
{
    using namespace search_request_validation_detail;
    if (settings.packsDirectory.isEmpty()) {
        return failure(QStringLiteral("Select a Packs directory."));
    }
    const QFileInfo packs(settings.packsDirectory);
    if (!readableDirectory(packs)) {
        return failure(QStringLiteral("The Packs path must be a readable directory."));
    }
    if (settings.replayPath.isEmpty()) {
        return failure(QStringLiteral("Select a replay or challenge file."));
    }
    const QFileInfo replay(settings.replayPath);
    if (!readableFile(replay)) {
        return failure(QStringLiteral("The scenario path must be a readable file."));
    }
    const auto horizon = wholeNumber(settings.simulationHorizonMs);
    if (!horizon || *horizon % 10 != 0 || *horizon < 10 || *horizon > kMaximumSimulationHorizonMs) {
        return failure(QStringLiteral("Simulation horizon must be a whole number of milliseconds between 10 and %1, "
                                      "aligned to 10 ms.")
                           .arg(kMaximumSimulationHorizonMs));
    }
    const auto horizonMs = static_cast<std::uint32_t>(*horizon);
    SearchComponentsValidation components = BuildSearchComponents(store, kValidationTickMs, horizonMs);
    if (!components.components) {
        return failure(components.message);
    }

    ConditionExternalValues externals;
    if (store.evaluationTargetId() == QLatin1String("point-target")) {
        const auto point = targetPoint(store.evaluationTargetSettings());
        if (!point) {
            return failure(QStringLiteral("Point target cannot be exposed to the condition script."));
        }
        externals.emplace("bf_target_point", *point);
    }
    ConditionScriptCompilation condition = CompileConditionScript(settings.conditionScript.toStdString(), externals);
    if (condition.error) {
        return failure(QString::fromStdString(*condition.error));
    }
    if (!settings.baseInputScriptError.isEmpty()) {
        return failure(settings.baseInputScriptError);
    }

    std::uint32_t parallelCount = 1;
    if (settings.backend == SearchBackend::MultiThreadedCpu) {
        const auto workers = wholeUnsigned(settings.cpuWorkerCount);
        if (!workers || *workers < 1 || *workers > kMaximumCpuWorkerCount) {
            return failure(QStringLiteral("CPU worker threads must be a whole number between 1 and %1.")
                               .arg(kMaximumCpuWorkerCount));
        }
        parallelCount = *workers;
    }
    if (settings.backend == SearchBackend::Cuda) {
        if (store.evaluationTargetId() == QLatin1String("custom-volume-entry-time")) {
            return failure(QStringLiteral("Custom volume targets currently require a CPU physics backend."));
        }
        if (!settings.cudaCalibrationEnabled) {
            const auto samples = wholeUnsigned(settings.cudaParallelSampleCount);
            if (!samples || *samples == 0) {
                return failure(QStringLiteral("CUDA parallel samples must be a positive whole number."));
            }
            parallelCount = *samples;
        }
    }

    SearchRequest request(packs.absoluteFilePath().toStdString(), replay.absoluteFilePath().toStdString());
    request.backend = settings.backend;
    request.concurrency = parallelCount;
    request.cudaCalibrationEnabled = settings.backend == SearchBackend::Cuda && settings.cudaCalibrationEnabled;
    request.searchAlgorithm = std::move(components.components->algorithm);
    request.modifierPasses = std::move(components.components->modifiers);
    request.evaluationTarget = std::move(components.components->evaluationTarget);
    request.baseScriptEvents = settings.baseInputEvents;
    request.cudaSessionSpecializationEnabled = settings.cudaSessionSpecializationEnabled;
    request.simulationHorizonMs = horizonMs;
    request.conditionProgram = std::move(condition.condition);
    return {std::move(request), QString()};
}

}  // namespace quenwick::app
