#pragma once

#include "engine/core/Types.h"

#include <atomic>
#include <vector>

class CSystemFid;

// The engine's reference-counted object base. A node's other members are
// used by one thread at a time, but its count is atomic: the prepared map of
// a session is shared by the clones that search workers advance on their own
// threads, and each of them links the shared solids, visuals and default
// materials.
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

    // Relaxed: a new link is made from one that is already held.
    void MwAddRef() { refCount_.fetch_add(1, std::memory_order_relaxed); }
    // Nothing when the count is already 0; at 0 the dependants are told and
    // the node is destroyed, after every other holder's last use of it.
    void MwRelease();
    u32 RefCount() const { return refCount_.load(std::memory_order_relaxed); }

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
    std::atomic<u32> refCount_ = 0;
    u32 travel_ = 0;
    std::vector<CMwNod*> dependants_;
};
