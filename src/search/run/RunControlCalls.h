#pragma once

#include "search/records/SearchCancelled.h"
#include "search/records/SearchRunControl.h"

#include <cstdint>

// The engine's calls of a run control that may be null and whose slots may
// be empty.
namespace quenwick {

inline void ThrowIfCancelled(const SearchRunControl* control)
{
    if (control != nullptr && control->cancelRequested && control->cancelRequested()) {
        throw SearchCancelled();
    }
}

inline void ReportProgress(const SearchRunControl* control, SearchStage stage, std::uint64_t completed = 0,
                           std::uint64_t total = 0)
{
    if (control != nullptr && control->progress) {
        control->progress({stage, completed, total});
    }
}

}  // namespace quenwick
