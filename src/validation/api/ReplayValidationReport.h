#pragma once

#include "validation/evaluation/ReplayFileValidationResult.h"
#include "validation/planning/ReplayAssetRoute.h"
#include "vantorel/validation/ReplayValidation.h"

namespace DodoFormat {
class ReplayFile;
}

namespace vantorel::detail {

// The public report of an evaluated replay. A scripted replay is never
// valid: its match with the ghost is reported apart.
ValidationReport ToPublicReport(const ReplayIdentity& identity, const ReplayFileValidationResult& result,
                                const DodoFormat::ReplayFile& replay, const ReplayAssetRoute& route);

}  // namespace vantorel::detail
