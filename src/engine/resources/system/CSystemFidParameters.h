#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/system/AssetAudience.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class CSystemFid;
class CSystemPackDesc;

// An ordered set of owned fid parameters. Parameters say how a file is to be
// loaded (which bitmap goes in a sampler, which fid replaces another...); a
// thread keeps a stack of such frames while it loads files.
class CSystemFidParameters {
public:
    // Base of every fid parameter.
    class SParam {
    public:
        SParam() = default;
        SParam(AssetAudience audienceValue, bool optionalValue)
            : audience(audienceValue), optional(optionalValue) {}
        virtual ~SParam() = default;

        // A heap copy of the same class.
        virtual std::unique_ptr<SParam> Duplicate() const = 0;
        // Copies the base fields; nothing when `source` is this parameter.
        virtual void CopyFrom(const SParam& source);
        // Compares this stored parameter with a candidate: `differentKey` is 1
        // when they are not the same setting, `sameValue` 1 only when they are
        // and hold the same value.
        virtual void Compare(const SParam& candidate, int& sameValue, int& differentKey) const = 0;
        virtual bool IsDefault() const = 0;

        bool MatchesFid(const CSystemFid& fid) const;

        AssetAudience audience = AnyAssetAudience();
        bool optional = false;

    protected:
        SParam(const SParam&) = default;
        SParam& operator=(const SParam&) = default;

        static void StoreCompareResult(int sameValue, int differentKey, int& outSameValue,
                                       int& outDifferentKey);
    };

    // Base of the parameters that name a fid coming from a pack.
    class SParam_Fid_Common : public SParam {
    public:
        SParam_Fid_Common() = default;
        SParam_Fid_Common(const CSystemPackDesc* packDesc, AssetAudience audienceValue, bool optionalValue)
            : SParam(audienceValue, optionalValue), packDesc_(packDesc) {}

        void CopyFrom(const SParam& source) override;

        // Not counted; null when the fid comes from no pack.
        const CSystemPackDesc* PackDesc() const { return packDesc_; }
        bool HasSpecialPackDesc() const;

    protected:
        SParam_Fid_Common(const SParam_Fid_Common&) = default;
        SParam_Fid_Common& operator=(const SParam_Fid_Common&) = default;

    private:
        const CSystemPackDesc* packDesc_ = nullptr;
    };

    // A direct remap: loads of `sourceFid` load `replacementFid` instead.
    class SParam_Fid final : public SParam_Fid_Common {
    public:
        SParam_Fid() = default;
        SParam_Fid(CSystemFid* sourceFid, CSystemFid* replacementFid, const CSystemPackDesc* packDesc,
                   AssetAudience audienceValue = AnyAssetAudience(), bool optionalValue = false)
            : SParam_Fid_Common(packDesc, audienceValue, optionalValue),
              sourceFid_(sourceFid),
              replacementFid_(replacementFid) {}
        SParam_Fid(const SParam_Fid&) = default;
        SParam_Fid& operator=(const SParam_Fid&) = default;

        std::unique_ptr<SParam> Duplicate() const override;
        void CopyFrom(const SParam& source) override;
        // Same key: same source fid; same value: same replacement and pack.
        void Compare(const SParam& candidate, int& sameValue, int& differentKey) const override;
        // A remap to nothing changes no load.
        bool IsDefault() const override { return replacementFid_ == nullptr; }

        // Fids are not counted: parameters live shorter than the file tree.
        CSystemFid* SourceFid() const { return sourceFid_; }
        CSystemFid* ReplacementFid() const { return replacementFid_; }

    private:
        CSystemFid* sourceFid_ = nullptr;
        CSystemFid* replacementFid_ = nullptr;
    };

    // Pushes a frame on the calling thread's stack for the scope's life. With
    // mergeWithPrevious the pushed frame is the current one with `frame`
    // merged into it; otherwise a copy of `frame`. Must end on the thread
    // that opened it.
    class Scope {
    public:
        Scope(const CSystemFidParameters& frame, bool mergeWithPrevious);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::size_t depth_;
    };

    // Empty and not inclusive.
    CSystemFidParameters() = default;
    explicit CSystemFidParameters(bool inclusive) : inclusive_(inclusive) {}
    CSystemFidParameters(const CSystemFidParameters& other);
    CSystemFidParameters& operator=(const CSystemFidParameters& other);
    CSystemFidParameters(CSystemFidParameters&&) noexcept = default;
    CSystemFidParameters& operator=(CSystemFidParameters&&) noexcept = default;
    ~CSystemFidParameters() = default;

    // The empty inclusive set.
    static const CSystemFidParameters None;

    bool IsInclusive() const { return inclusive_; }
    void SetInclusive(bool inclusive) { inclusive_ = inclusive; }
    u32 Count() const { return static_cast<u32>(params_.size()); }
    bool IsEmpty() const { return params_.empty(); }
    // Throws std::out_of_range past the end.
    const SParam& At(u32 index) const;
    void Clear() { params_.clear(); }

    // The first entry with the same key takes the parameter's value: 0 when
    // it already held it, else 1. Without one a copy is appended: 1.
    int AddParam(const SParam& parameter);

    // Adds the source's parameters: default ones only when this frame stays
    // inclusive, and with a fid only those aimed at that fid's asset type.
    // Returns 1 when this frame changed.
    int MergeForFid(const CSystemFidParameters& source, const CSystemFid* fid);

    // Every direct remap parameter, in order.
    void VisitDirectFidRemaps(const std::function<void(const SParam_Fid&)>& visitor) const;

    // The fid that a load of `fid` loads under these parameters: the
    // replacement of the first direct remap of it with one, else `fid`.
    CSystemFid* RemapFid(CSystemFid* fid) const;

    // The innermost frame of the calling thread, or an empty set.
    static const CSystemFidParameters& GetCurrentParameters();
    static u32 ActiveScopeCount() noexcept;
    // Drops every frame of the calling thread.
    static void StaticRelease();

    // Loads the node of `fid` remapped through the current parameters into
    // `node` (null when nothing loads) and returns the load result. `owner`
    // is the node the load is made for.
    static bool RemappedLoadFromFid(CMwNodRef<CMwNod>& node, CSystemFid* fid, CMwNod* owner);

private:
    std::vector<std::unique_ptr<SParam>> params_;
    bool inclusive_ = false;
};
