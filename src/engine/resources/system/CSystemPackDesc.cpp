/*
 * Matches source fids by address; an unset source matches nothing, null included.
 */
#include "engine/resources/system/CSystemPackDesc.h"

bool CSystemPackDesc::ReferencesFid(const CSystemFid* fid) const
{
    return sourceFid_ != nullptr && sourceFid_ == fid;
}
