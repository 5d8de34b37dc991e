#pragma once

#include "engine/core/Types.h"

#include <vector>

class CSystemFid;

// The engine's reference-counted object base. Counts are plain integers: a
// node is used by one thread at a time.
class CMwNod {
public:
    // A record holding one fid, passed through by loaders.
    struct SManuallyLoadedFid {
        CSystemFid* fid = nullptr;
    };

    CMwNod() = default;
    CMwNod(const CMwNod&) = delete;
    CMwNod& operator=(const CMwNod&) = delete;

    // Virtual slots in the engine's order.
    virtual ~CMwNod();
    virtual void SetIdName(const char* name);
    virtual void MwIsKilled(CMwNod* node);
    virtual void OnNodLoaded();

    void MwAddRef() { ++refCount_; }
    // Nothing when the count is already 0; at 0 the dependants are told and
    // the node is destroyed.
    void MwRelease();
    u32 RefCount() const { return refCount_; }

    CSystemFid* Fid() const { return fid_; }
    void SetFid(CSystemFid* fid) { fid_ = fid; }

    u32 TravelWord() const { return travel_; }
    void SetTravelWord(u32 travel) { travel_ = travel; }

    // Nodes that want MwIsKilled(this) when this node is destroyed.
    void AddDependant(CMwNod* dependant);
    void RemoveDependant(CMwNod* dependant);
    const std::vector<CMwNod*>& Dependants() const { return dependants_; }

protected:
    CSystemFid* fid_ = nullptr;
    u32 refCount_ = 0;
    u32 travel_ = 0;
    std::vector<CMwNod*> dependants_;
};
