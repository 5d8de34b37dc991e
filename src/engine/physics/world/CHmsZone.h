#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec4.h"
#include "engine/physics/collision/CHmsCollisionManager.h"
#include "engine/physics/world/CHmsCorpusCategoryStore.h"
#include "engine/physics/world/EHmsCorpusCat.h"

#include <vector>

class CHmsCorpus;
class CHmsForceField;
class CSceneVehicleWaterZone;

// The world corpora live in: every corpus once, by category; the light
// emitters among them; the force fields in summation order; and the distinct
// water planes found on the corpora's collision trees. The zone owns none of
// them; it keeps their back-pointers to it consistent.
class CHmsZone {
public:
    CHmsZone();
    CHmsZone(const CHmsZone&) = delete;
    CHmsZone& operator=(const CHmsZone&) = delete;
    // Removes every corpus (with this class's RemoveCorpus) and every field.
    virtual ~CHmsZone();

    // None for a plain zone.
    virtual CHmsCollisionManager::SZone* GetCollisionZone() const;
    // The water of the collision zone; null without one.
    CSceneVehicleWaterZone* WaterZone() const;
    // Takes the corpus from its previous zone. Null corpora, corpora without
    // item and corpora already here are ignored.
    virtual void AddCorpus(CHmsCorpus* corpus);
    virtual void RemoveCorpus(CHmsCorpus* corpus);

    void ChangeCorpusCategory(CHmsCorpus* corpus, EHmsCorpusCat newCategory);
    void CorpusChangeCat(u32 indexInCategory, EHmsCorpusCat oldCategory, EHmsCorpusCat newCategory);
    void CorpusChangeLightEmitter(CHmsCorpus* corpus, int enabled);
    const CHmsCorpusCategoryStore& CorpusesByCategory() const { return corpusesByCategory_; }
    const std::vector<CHmsCorpus*>& LightEmitterCorpuses() const { return lightEmitterCorpuses_; }

    // Takes the field from its previous zone; appended once.
    void AddField(CHmsForceField* field);
    void RemoveField(CHmsForceField* field);
    const std::vector<CHmsForceField*>& ForceFields() const { return forceFields_; }

    // True when a nearly equal plane is already kept or the plane was added;
    // false only when memory ran out (nothing changed).
    bool AppendWaterPlaneEq(const GmVec4& plane);
    u32 WaterPlaneEqCount() const { return static_cast<u32>(waterPlaneEqs_.size()); }
    // Null past the end.
    const GmVec4* WaterPlaneEqAt(u32 index) const;

protected:
    bool ContainsCorpus(const CHmsCorpus* corpus) const { return corpusesByCategory_.Find(corpus).has_value(); }
    CHmsCorpus* FirstCorpusOrNull() const { return corpusesByCategory_.FirstOrNull(); }
    bool HasForceFields() const { return !forceFields_.empty(); }
    CHmsForceField* LastForceField() const { return forceFields_.empty() ? nullptr : forceFields_.back(); }
    // Removes fields, the last one first, until none is left.
    void RemoveAllFields();

private:
    void UpdateWaterHeights(CHmsCorpus& corpus);

    CHmsCorpusCategoryStore corpusesByCategory_;
    std::vector<CHmsCorpus*> lightEmitterCorpuses_;
    std::vector<CHmsForceField*> forceFields_;
    std::vector<GmVec4> waterPlaneEqs_;
};
