#pragma once

#include "app/controller/SimulationBackendChoice.h"
#include "inputs/script/DebuggerInputScript.h"
#include "search/records/SearchRequest.h"
#include "search/run/SearchSandboxOptions.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <string_view>

namespace quenwick::app {

class SearchConfigurationStore;

// What the user set for a search, as the controller holds it: paths,
// numbers and scripts as typed, and what checking the base script found.
struct SearchRequestSettings {
    QString packsDirectory;
    QString replayPath;
    QString simulationHorizonMs;
    QString conditionScript;
    QString cpuWorkerCount;
    QString cudaParallelSampleCount;
    bool cudaCalibrationEnabled = false;
    bool cudaSessionSpecializationEnabled = true;
    SearchBackend backend = SearchBackend::Reference;
    // Read into events only for a request that is built: a script may hold
    // millions of them.
    QString baseInputScript;
    QString baseInputScriptError;
};

// A request and an empty message, or no request and the first problem.
struct SearchRequestValidation {
    std::optional<SearchRequest> request;
    QString message;
};

inline constexpr std::uint32_t kValidationTickMs = kSearchTickMs;
// What the search's sandboxes take, so that what passes here runs.
inline constexpr std::uint32_t kMaximumSimulationHorizonMs = kSearchMaximumHorizonMs;
inline constexpr std::uint32_t kMaximumCpuWorkerCount = 256;

// The bytes of a script's UTF-8 form, for the readers of scripts: read in
// place, as a copy of a script of many megabytes costs the start dearly.
inline std::string_view textView(const QByteArray& utf8)
{
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

// Whether a script fits the bound every reader of scripts has (the debug
// worker's among them), counted in UTF-8 bytes.
bool isWithinScriptBound(const QString& script);

// The checks run in a fixed order and the first that fails gives the
// message; nothing is changed. Both paths are asked of the file system.
SearchRequestValidation ValidateSearchRequest(const SearchRequestSettings& settings,
                                              const SearchConfigurationStore& store);

// The message ValidateSearchRequest gives, without building the request.
QString SearchRequestProblem(const SearchRequestSettings& settings, const SearchConfigurationStore& store);

}  // namespace quenwick::app
