#pragma once

#include "search/records/SearchProgress.h"
#include "search/records/SearchResult.h"

#include <QtCore/QString>

#include <cstdint>

// The texts the search page shows while a search runs.
namespace quenwick::app {

// What a start-up or search stage is doing, for the backend id; "fast" is
// the CUDA kernel specialised for the session.
QString SearchStageText(SearchStage stage, const QString& backendId, bool fastCuda);

// "Sampling best run: 3 of 600 ticks", with "on CUDA" for GPU runs.
QString SamplingProgressText(std::uint64_t completed, std::uint64_t total, bool cuda);

// Whole seconds as hours:minutes:seconds, halfway cases to the even second.
QString FormatElapsedSeconds(std::int64_t nanoseconds);

// "<label>: <which run>\n<description>\nImprovements: <n>\nLast improvement: <when>".
QString FormatSearchStatus(const SearchBestRun& best, const SearchRunCounts& counts, const QString& label);

}  // namespace quenwick::app
