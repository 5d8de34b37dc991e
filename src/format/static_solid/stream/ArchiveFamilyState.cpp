/*
 * Empties the per-body carry-over values between bodies while leaving the pending visual
 * untouched.
 */
#include "format/static_solid/stream/ArchiveFamilyState.h"

namespace DodoFormat {

void ArchiveFamilyState::ClearForBody()
{
    vehicleGroupCount = 0;
    vehicleGroupCountValid = 0;
    sceneEntryCounts.clear();
    trackCounts.clear();
    trackSources.clear();
}

}  // namespace DodoFormat
