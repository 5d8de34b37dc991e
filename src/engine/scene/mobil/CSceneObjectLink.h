#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"

#include <optional>

class CSceneObject;

// Attaches a child object under a parent mobil at a relative location.
class CSceneObjectLink : public CMwNod {
public:
    CSceneObjectLink() = default;
    ~CSceneObjectLink() override;

    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }

    void SetChild(CSceneObject* child);
    CSceneObject* Child() const;
    // The parent owns the link; a counted link back would keep both alive.
    void SetParent(CSceneObject* parent) { parent_ = parent; }
    CSceneObject* Parent() const { return parent_; }

    void SetRelativeLocation(const GmIso4& location) { relativeLocation_ = location; }
    const std::optional<GmIso4>& RelativeLocation() const { return relativeLocation_; }

private:
    bool active_ = false;
    CMwNodRef<CMwNod> child_;
    CSceneObject* parent_ = nullptr;
    std::optional<GmIso4> relativeLocation_;
};
