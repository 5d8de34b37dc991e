/*
 * Keeps a set of single-valued settings in memory and mirrors each change to persistent storage.
 * The constructor fills in defaults, read() replaces them with what is stored, and from then on
 * the getters answer from the fields alone. The setters share one scheme: compare with the field,
 * and only on a difference update it, write it under its key and report true. A setting's key must
 * be the same in read() and in its setter; the constants below tie the two together.
 */
#include "app/configuration/PlainSearchSettings.h"

#include "app/controller/SimulationBackendChoice.h"
#include "app/settings/ApplicationSettings.h"

#include <QtCore/QSettings>

#include <utility>

namespace quenwick::app {

namespace plain_search_settings_detail {

// These texts are the storage format: after renaming one, the value stored under the old name is
// no longer found and read() gives the default.
constexpr auto kPacksDirectoryKey = "paths/packsDirectory";
constexpr auto kReplayPathKey = "paths/replayPath";
constexpr auto kParallelSampleCountKey = "backends/cuda/parallelSampleCount";
constexpr auto kHorizonKey = "search/simulationHorizonMs";
constexpr auto kWorkerCountKey = "backends/cpu/workerCount";
constexpr auto kCalibrationKey = "backends/cuda/calibrationEnabled";
constexpr auto kSpecializationKey = "backends/cuda/sessionSpecializationEnabled";
constexpr auto kRandomizeSeedsKey = "search/randomizeSeedsOnStart";
constexpr auto kDrawThroughBlocksKey = "viewer/drawTargetsThroughBlocks";
constexpr auto kDarkModeKey = "appearance/darkMode";
constexpr auto kBackendKey = "selection/simulationBackend";

// Shared by the constructor and read(), so the value before reading and the value with nothing
// stored agree.
const QString kDefaultHorizon = QStringLiteral("6000");
const QString kDefaultSampleCount = QStringLiteral("256");

bool readBoolSetting(const char* key, bool defaultValue)
{
    const QSettings settings;
    return settings.value(key, defaultValue).toBool();
}

// Compares texts with the field, not with the storage. With nothing stored and the horizon at its
// default, setting "6000" returns false and leaves the key absent; "06000" is a different text and
// is written.
bool SetText(QString& field, const QString& value, const char* key)
{
    if (value == field) {
        return false;
    }
    field = value;
    writeSetting(key, value);
    return true;
}

bool SetSwitch(bool& field, bool value, const char* key)
{
    if (value == field) {
        return false;
    }
    field = value;
    writeSwitchSetting(key, value);
    return true;
}

}  // namespace plain_search_settings_detail

// Members are initialized in declaration order, so defaultCpuWorkerCount_ has taken over the
// argument before cpuWorkerCount_ copies it. Copying from the parameter instead would read a
// moved-from string.
PlainSearchSettings::PlainSearchSettings(QString defaultCpuWorkerCount)
    : defaultCpuWorkerCount_(std::move(defaultCpuWorkerCount)),
      simulationHorizonMs_(plain_search_settings_detail::kDefaultHorizon),
      cpuWorkerCount_(defaultCpuWorkerCount_),
      cudaParallelSampleCount_(plain_search_settings_detail::kDefaultSampleCount)
{
}

// Belongs before the first setter call: a setter compares with the field, so with "8000" stored
// but not yet read, setting the horizon to "6000" would count as unchanged and a later read()
// would bring back 8000.
void PlainSearchSettings::read()
{
    using namespace plain_search_settings_detail;
    packsDirectory_ = readStringSetting(kPacksDirectoryKey, QString());
    replayPath_ = readStringSetting(kReplayPathKey, QString());
    cudaParallelSampleCount_ = readStringSetting(kParallelSampleCountKey, kDefaultSampleCount);
    simulationHorizonMs_ = readStringSetting(kHorizonKey, kDefaultHorizon);
    cpuWorkerCount_ = readStringSetting(kWorkerCountKey, defaultCpuWorkerCount_);
    // The switch defaults repeat the header's member initializers; the two have to change
    // together.
    cudaCalibrationEnabled_ = readBoolSetting(kCalibrationKey, false);
    cudaSessionSpecializationEnabled_ = readBoolSetting(kSpecializationKey, true);
    randomizeSeedsOnStart_ = readBoolSetting(kRandomizeSeedsKey, true);
    drawTargetsThroughBlocks_ = readBoolSetting(kDrawThroughBlocksKey, false);
    darkMode_ = readBoolSetting(kDarkModeKey, false);
    // Two fallbacks: a missing entry reads as the id "reference", and an id that maps to no
    // backend gives Reference as well.
    const auto backend = simulationBackendFromId(readStringSetting(kBackendKey, QStringLiteral("reference")));
    simulationBackend_ = backend.value_or(SearchBackend::Reference);
}

bool PlainSearchSettings::setPacksDirectory(const QString& value)
{
    return plain_search_settings_detail::SetText(packsDirectory_, value,
                                                 plain_search_settings_detail::kPacksDirectoryKey);
}

bool PlainSearchSettings::setReplayPath(const QString& value)
{
    return plain_search_settings_detail::SetText(replayPath_, value, plain_search_settings_detail::kReplayPathKey);
}

// The comparison uses the backend alone, so another id for the present backend is not stored. The
// id has to match the backend: nothing here checks it, and read() turns it back into a backend.
bool PlainSearchSettings::setSimulationBackend(SearchBackend backend, const QString& id)
{
    if (backend == simulationBackend_) {
        return false;
    }
    simulationBackend_ = backend;
    writeSetting(plain_search_settings_detail::kBackendKey, id);
    return true;
}

bool PlainSearchSettings::setSimulationHorizonMs(const QString& value)
{
    return plain_search_settings_detail::SetText(simulationHorizonMs_, value,
                                                 plain_search_settings_detail::kHorizonKey);
}

bool PlainSearchSettings::setCpuWorkerCount(const QString& value)
{
    return plain_search_settings_detail::SetText(cpuWorkerCount_, value, plain_search_settings_detail::kWorkerCountKey);
}

bool PlainSearchSettings::setCudaParallelSampleCount(const QString& value)
{
    return plain_search_settings_detail::SetText(cudaParallelSampleCount_, value,
                                                 plain_search_settings_detail::kParallelSampleCountKey);
}

bool PlainSearchSettings::setCudaCalibrationEnabled(bool value)
{
    return plain_search_settings_detail::SetSwitch(cudaCalibrationEnabled_, value,
                                                   plain_search_settings_detail::kCalibrationKey);
}

bool PlainSearchSettings::setCudaSessionSpecializationEnabled(bool value)
{
    return plain_search_settings_detail::SetSwitch(cudaSessionSpecializationEnabled_, value,
                                                   plain_search_settings_detail::kSpecializationKey);
}

bool PlainSearchSettings::setRandomizeSeedsOnStart(bool value)
{
    return plain_search_settings_detail::SetSwitch(randomizeSeedsOnStart_, value,
                                                   plain_search_settings_detail::kRandomizeSeedsKey);
}

bool PlainSearchSettings::setDrawTargetsThroughBlocks(bool value)
{
    return plain_search_settings_detail::SetSwitch(drawTargetsThroughBlocks_, value,
                                                   plain_search_settings_detail::kDrawThroughBlocksKey);
}

bool PlainSearchSettings::setDarkMode(bool value)
{
    return plain_search_settings_detail::SetSwitch(darkMode_, value, plain_search_settings_detail::kDarkModeKey);
}

}  // namespace quenwick::app
