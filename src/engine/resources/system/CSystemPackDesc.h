#pragma once

#include "engine/core/nod/CMwNod.h"

#include <string>
#include <string_view>

class CSystemFid;

// Describes one pack: its name, the fid it was opened from and whether its
// checksum is one of the special (engine-marked) ones.
class CSystemPackDesc : public CMwNod {
public:
    CSystemPackDesc() = default;
    ~CSystemPackDesc() override = default;

    const std::string& Name() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }

    // Not counted: the fid outlives the descriptors that name it.
    CSystemFid* SourceFid() const { return sourceFid_; }
    void SetSourceFid(CSystemFid* fid) { sourceFid_ = fid; }

    bool HasSpecialChecksum() const { return checksumSpecial_; }
    void SetChecksumSpecial(bool special) { checksumSpecial_ = special; }

    // True when this descriptor's source fid is `fid`.
    bool ReferencesFid(const CSystemFid* fid) const;

private:
    std::string name_;
    CSystemFid* sourceFid_ = nullptr;
    bool checksumSpecial_ = false;
};
