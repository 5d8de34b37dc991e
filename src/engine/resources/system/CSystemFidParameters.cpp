/*
 * Implements an ordered list of owned load parameters that can be copied, merged and used to swap
 * one file for another at load time. AddParam asks the stored entries in turn to Compare
 * themselves with the newcomer and either updates the first match or appends a duplicate, which
 * keeps one entry per key; MergeForFid filters a whole set through it. RemappedLoadFromFid takes
 * the calling thread's current set, maps the fid through RemapFid and loads the result.
 */
#include "engine/resources/system/CSystemFidParameters.h"

#include "engine/resources/system/CSystemFid.h"
#include "engine/resources/system/CSystemPackDesc.h"

#include <stdexcept>

const CSystemFidParameters CSystemFidParameters::None{true};

void CSystemFidParameters::SParam::CopyFrom(const SParam& source)
{
    if (&source == this) {
        return;
    }
    audience = source.audience;
    optional = source.optional;
}

bool CSystemFidParameters::SParam::MatchesFid(const CSystemFid& fid) const
{
    return audience.Includes(fid.AssetType());
}

void CSystemFidParameters::SParam::StoreCompareResult(int sameValue, int differentKey, int& outSameValue,
                                                      int& outDifferentKey)
{
    // A same value counts only under the same key: inputs (1, 1) store 0 and 1, so a different key
    // is not reported as a match.
    outSameValue = (differentKey == 0 && sameValue != 0) ? 1 : 0;
    outDifferentKey = differentKey != 0 ? 1 : 0;
}

void CSystemFidParameters::SParam_Fid_Common::CopyFrom(const SParam& source)
{
    if (&source == this) {
        return;
    }
    SParam::CopyFrom(source);
    // A source of another class has no pack to give, so the stored one stays.
    if (const auto* common = dynamic_cast<const SParam_Fid_Common*>(&source)) {
        packDesc_ = common->packDesc_;
    }
}

bool CSystemFidParameters::SParam_Fid_Common::HasSpecialPackDesc() const
{
    return packDesc_ != nullptr && packDesc_->HasSpecialChecksum();
}

std::unique_ptr<CSystemFidParameters::SParam> CSystemFidParameters::SParam_Fid::Duplicate() const
{
    return std::make_unique<SParam_Fid>(*this);
}

void CSystemFidParameters::SParam_Fid::CopyFrom(const SParam& source)
{
    const auto* remap = dynamic_cast<const SParam_Fid*>(&source);
    if (remap == nullptr || remap == this) {
        return;
    }
    SParam_Fid_Common::CopyFrom(source);
    sourceFid_ = remap->sourceFid_;
    replacementFid_ = remap->replacementFid_;
}

void CSystemFidParameters::SParam_Fid::Compare(const SParam& candidate, int& sameValue, int& differentKey) const
{
    const auto* remap = dynamic_cast<const SParam_Fid*>(&candidate);
    // Fids are compared by address, so two fid objects for one file are two keys.
    if (remap == nullptr || remap->sourceFid_ != sourceFid_) {
        StoreCompareResult(0, 1, sameValue, differentKey);
        return;
    }
    const bool same = remap->replacementFid_ == replacementFid_ && remap->PackDesc() == PackDesc();
    StoreCompareResult(same ? 1 : 0, 0, sameValue, differentKey);
}

CSystemFidParameters::CSystemFidParameters(const CSystemFidParameters& other) : inclusive_(other.inclusive_)
{
    params_.reserve(other.params_.size());
    for (const auto& param : other.params_) {
        // Duplicate keeps the derived class, and each set owns its own entries, so a change to one
        // leaves the other alone.
        params_.push_back(param->Duplicate());
    }
}

CSystemFidParameters& CSystemFidParameters::operator=(const CSystemFidParameters& other)
{
    if (this != &other) {
        // Copy first so a failed duplicate leaves this frame as it was.
        CSystemFidParameters copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const CSystemFidParameters::SParam& CSystemFidParameters::At(u32 index) const
{
    if (index >= params_.size()) {
        throw std::out_of_range("fid parameter index out of range");
    }
    return *params_[index];
}

int CSystemFidParameters::AddParam(const SParam& parameter)
{
    for (const auto& stored : params_) {
        int sameValue = 0;
        int differentKey = 1;
        stored->Compare(parameter, sameValue, differentKey);
        if (differentKey == 0) {
            // Copied even when the value matches, as a direct remap's Compare ignores audience and
            // optional, which the stored entry takes from the newcomer here.
            stored->CopyFrom(parameter);
            return sameValue != 0 ? 0 : 1;
        }
    }
    params_.push_back(parameter.Duplicate());
    return 1;
}

int CSystemFidParameters::MergeForFid(const CSystemFidParameters& source, const CSystemFid* fid)
{
    if (&source == this) {
        // Adding may grow the list being walked.
        const CSystemFidParameters copy(source);
        return MergeForFid(copy, fid);
    }
    int changed = 0;
    // A merge can turn inclusiveness off but not on. An inclusive frame merged with a source that
    // is not becomes non-inclusive, returns 1 even if nothing is added, and skips default entries
    // below.
    const bool inclusive = inclusive_ && source.inclusive_;
    if (inclusive != inclusive_) {
        inclusive_ = inclusive;
        changed = 1;
    }
    for (const auto& param : source.params_) {
        if (!inclusive_ && param->IsDefault()) {
            continue;
        }
        // A null fid turns the audience filter off.
        if (fid != nullptr && !param->MatchesFid(*fid)) {
            continue;
        }
        if (AddParam(*param) != 0) {
            changed = 1;
        }
    }
    return changed;
}

void CSystemFidParameters::VisitDirectFidRemaps(const std::function<void(const SParam_Fid&)>& visitor) const
{
    if (!visitor) {
        return;
    }
    for (const auto& param : params_) {
        if (const auto* remap = dynamic_cast<const SParam_Fid*>(param.get())) {
            visitor(*remap);
        }
    }
}

CSystemFid* CSystemFidParameters::RemapFid(CSystemFid* fid) const
{
    if (fid == nullptr) {
        return nullptr;
    }
    for (const auto& param : params_) {
        const auto* remap = dynamic_cast<const SParam_Fid*>(param.get());
        // One step only: with remaps A to B and B to C, A gives B. A remap without a replacement
        // is passed over, so the fid stays itself.
        if (remap != nullptr && remap->SourceFid() == fid && remap->ReplacementFid() != nullptr) {
            return remap->ReplacementFid();
        }
    }
    return fid;
}

bool CSystemFidParameters::RemappedLoadFromFid(CMwNodRef<CMwNod>& node, CSystemFid* fid, CMwNod* /*owner*/)
{
    node.Clear();
    CSystemFid* const remapped = GetCurrentParameters().RemapFid(fid);
    if (remapped == nullptr) {
        return false;
    }
    return remapped->LoadNode(node);
}
