#pragma once

#include "engine/core/Types.h"
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/CHmsCollisionManager.h"
#include "engine/physics/world/CHmsZone.h"

#include <vector>

class CHmsCollisionSubstepObserver;
class CHmsCorpus;
class CHmsDyna;
class CHmsPhysicalContact;
struct SHmsPhysicalCollision;

// Milliseconds to seconds (0.001 as binary32).
inline constexpr float CHmsZoneDynamic_MwTimeToSeconds = 0.001f;
// Upper bound on the substeps of one corpus in one tick.
inline constexpr u32 CHmsZoneDynamic_PhysicsStep2MaxSubsteps = 1000;

// The zone the physics step runs on: corpora with dynamics in the order they
// were added, the zone damping, the collision zone it is bound to (it takes
// corpora only while bound) and an optional substep observer.
class CHmsZoneDynamic : public CHmsZone {
public:
    CHmsZoneDynamic();
    // Removes every corpus, then unbinds from the collision zone.
    ~CHmsZoneDynamic() override;

    CHmsCollisionManager::SZone* GetCollisionZone() const override { return collisionManagerZone_; }
    // Also registers the corpus with the bound collision zone; ignored while
    // none is bound.
    void AddCorpus(CHmsCorpus* corpus) override;
    void RemoveCorpus(CHmsCorpus* corpus) override;

    // Called by the collision zone's AttachDynamicZone / DetachDynamicZone.
    void BindCollisionManager(CHmsCollisionManager::SZone* managerZone) { collisionManagerZone_ = managerZone; }
    void UnbindCollisionManager(const CHmsCollisionManager::SZone* managerZone);
    // Refused (without a report) while bound elsewhere with corpora.
    void SetCollisionManagerZone(CHmsCollisionManager::SZone* managerZone);
    // Back to the constructed state; the observer stays.
    void ResetSimulationState();

    // ---- forces ----
    // Removes every field (the last one first) and sets the damping.
    void ResetForceFields(float linearDamping, float angularDamping);
    // Field forces, damping, then the owner's callback. Nothing for a corpus
    // without dynamics.
    void ComputeCorpusForces(CHmsCorpus& corpus, float dt);
    float LinearDampingCoef() const { return linearDampingCoef_; }
    float AngularDampingCoef() const { return angularDampingCoef_; }

    // ---- the tick ----
    // Advances every body of the zone by the current command-buffer core's
    // tick period.
    void PhysicsStep2();
    // The same tick with the routines that find a corpus's forces, integrate
    // it, detect its collisions, respond to them and apply its replacements
    // exchanged (CHmsZoneDynamicStepBody.h);
    // everything else, orders and substep split included, is shared.
    //   routines.ComputeForces(CHmsZoneDynamic&, CHmsCorpus&, float dt)
    //   routines.DoPreCollisionDynamic(CHmsDyna&, float dt)
    //   routines.DoPostCollisionDynamic(CHmsDyna&)
    //   routines.DetectCollisions(CHmsCollisionManager::SZone&, CHmsCollisionBuffer&, CHmsCorpus&)
    //   routines.RespondToCollisions(CHmsZoneDynamic&, CHmsCollisionBuffer&)
    template <class Routines>
    void PhysicsStep2With(Routines& routines);
    void SetCollisionSubstepObserver(CHmsCollisionSubstepObserver* observer) { collisionSubstepObserver_ = observer; }
    // Sorts the buffer's contacts, then hands each, in that order, to the
    // impulse solver or (for rules without impulses) to the bodies'
    // contact handlers only.
    void ComputeCollisionResponse(CHmsCollisionBuffer& buffer);
    // The same response with the impulse solver exchanged
    // (CHmsZoneDynamicResponseBody.h):
    //   solve(const SHmsPhysicalCollision&, CHmsPhysicalContact* contactA, CHmsPhysicalContact* contactB)
    template <class Solve>
    static void ComputeCollisionResponseWith(CHmsCollisionBuffer& buffer, Solve&& solve);
    // And with the handlers-only step exchanged too, for a caller that must
    // know when a handler ran:
    //   inform(const SHmsPhysicalCollision&, CHmsPhysicalContact* contactA, CHmsPhysicalContact* contactB)
    template <class Solve, class Inform>
    static void ComputeCollisionResponseWith(CHmsCollisionBuffer& buffer, Solve&& solve, Inform&& inform);
    // One contact of a rule without impulses: the handlers only hear of it.
    static void InformCollisionHandlers(const SHmsPhysicalCollision& collision, CHmsPhysicalContact* contactA,
                                        CHmsPhysicalContact* contactB);
    // One contact of a rule with impulses: position corrections split by the
    // bodies' dynamic types (or masses), the handlers' say, then one impulse
    // for each body with dynamics. The record is not changed; a side's
    // contact is given when its handler is to run.
    static void SolveImpulse(const SHmsPhysicalCollision& collision, CHmsPhysicalContact* contactA,
                             CHmsPhysicalContact* contactB);

    const std::vector<CHmsCorpus*>& DynamicCorpuses() const { return dynamicCorpuses_; }
    const std::vector<CHmsCorpus*>& ZombieCorpuses() const { return zombieCorpuses_; }
    CHmsCollisionBuffer& CollisionBuffer() { return collisionBuffer_; }

private:
    template <class Routines>
    void RunSubstepsWith(Routines& routines, CHmsCorpus& corpus, float dt);
    template <class Routines>
    void RunSubstepWith(Routines& routines, CHmsCorpus& corpus, CHmsDyna& dyna, float h);
    template <class Routines>
    void DetectAndRespondWith(Routines& routines, CHmsCorpus& corpus);
    void NotifyBeforeCollisionSubstep(CHmsCorpus& corpus, float dt);
    void NotifyAfterCollisionSubstep(CHmsCorpus& corpus, float dt);

    float linearDampingCoef_ = 1.0f;
    float angularDampingCoef_ = 1.0f;
    std::vector<CHmsCorpus*> dynamicCorpuses_;
    std::vector<CHmsCorpus*> zombieCorpuses_;
    CHmsCollisionBuffer collisionBuffer_;
    CHmsCollisionManager::SZone* collisionManagerZone_ = nullptr;
    CHmsCollisionSubstepObserver* collisionSubstepObserver_ = nullptr;
};
