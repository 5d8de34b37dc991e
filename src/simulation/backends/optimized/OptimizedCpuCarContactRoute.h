#pragma once

#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/car/CSceneVehicleCarContactSteps.h"
#include "simulation/backends/optimized/OptimizedCpuCarFrame.h"

#include <optional>

// A body's world centre of mass, kept while nothing can move it: within a
// run of contacts whose handlers are the car's own no body moves or turns,
// so the value is the one its first use computed, and computing it again
// would only raise the flags that computation already raised.
class OptimizedCpuKeptCenterOfMass {
public:
    const GmVec3& Of(const CHmsDyna& dyna)
    {
        if (&dyna != dyna_) {
            center_ = dyna.WorldCenterOfMass();
            dyna_ = &dyna;
        }
        return center_;
    }
    void Forget() { dyna_ = nullptr; }

private:
    const CHmsDyna* dyna_ = nullptr;
    GmVec3 center_;
};

// The car's contact steps on the response's kept centre of mass, and with
// the peer's axis in the car's frame kept per peer, for the same reason; the
// wheels' trees are read once, since only another handler could swap them.
struct OptimizedCpuCarContactSteps : CSceneVehicleCar::ContactSteps {
    // The car's own walk sees wheel contacts nearly always: a call less each.
    static constexpr bool InlinesWheelContact = true;

    OptimizedCpuCarContactSteps(CSceneVehicleCar& owner, const CSceneVehicleCarTuning& tuning,
                                OptimizedCpuKeptCenterOfMass& center)
        : CSceneVehicleCar::ContactSteps(owner, tuning), center_(center), wheelCount_(owner.WheelGetCount())
    {
        for (u32 w = 0; w < wheelCount_ && w < CSceneVehicleCar::SimulationWheelCount; ++w) {
            wheelTrees_[w] = owner.WheelAt(w).surfaceHandler.Tree();
        }
    }

    u32 WheelOf(const CHmsPhysicalContact& contact) const
    {
        if (wheelCount_ > CSceneVehicleCar::SimulationWheelCount) {
            return CSceneVehicleCar::ContactSteps::WheelOf(contact);
        }
        // Every slot is looked at, so that the scan unrolls; the slots past
        // the car's wheels stay null and may only match a contact without a
        // tree, which belongs to no wheel.
        const CPlugTree* tree = contact.ContactTree();
        for (u32 w = 0; w < CSceneVehicleCar::SimulationWheelCount; ++w) {
            if (wheelTrees_[w] == tree) {
                return w < wheelCount_ ? w : CSceneVehicleCar::NoWheel;
            }
        }
        return CSceneVehicleCar::NoWheel;
    }

    // Its first use raises the flag every later one would raise again.
    float SinQuarterPi()
    {
        if (!sinQuarterPiKept_) {
            sinQuarterPi_ = CSceneVehicleCar::ContactSteps::SinQuarterPi();
            sinQuarterPiKept_ = true;
        }
        return sinQuarterPi_;
    }

    // In a walk the solid's inertia and the state's pose come from lanes kept
    // for it: nothing in the walk changes them. Out of line, so that the
    // wheel's steps around it stay inline.
    [[gnu::noinline]] void ApplyContactImpulse(float restitution, const GmVec3& speed, const GmVec3& normal,
                                               const GmVec3& point)
    {
        const auto center = [this]() -> const GmVec3& { return center_.Of(*dyna); };
        if (keptForms_ != nullptr) {
            ApplyContactImpulseIn(*keptForms_, center, restitution, speed, normal, point);
        } else {
            ApplyContactImpulseAbout(center, restitution, speed, normal, point);
        }
    }

    bool PeerAxis(const CHmsPhysicalContact& contact, GmVec3& axis, CHmsCorpusId& id)
    {
        if (contact.peer == nullptr || contact.peer != keptPeer_) {
            if (contact.peer != nullptr && frame_ != nullptr && corpus == frameCorpus_) {
                // The frame's packed change of frame gives MultTranspose's bits.
                keptAxis_ = CurrentRotationOf(*contact.peer).basisZ;
                frame_->ToLocal(keptAxis_, keptAxis_);
                keptId_ = contact.peer->Id();
            } else if (!CSceneVehicleCar::ContactSteps::PeerAxis(contact, keptAxis_, keptId_)) {
                return false;
            }
            keptPeer_ = contact.peer;
        }
        axis = keptAxis_;
        id = keptId_;
        return true;
    }

    // The frame a walk keeps of the corpus while nothing moves or turns it,
    // and the car's pose and inertia in lanes when the corpus is the car's,
    // for as long as the steps serve that walk.
    void UseFrameOf(const CHmsCorpus& frameCorpus, const OptimizedCpuCarFrame& frame,
                    const OptimizedCpuCarImpulseForms* forms)
    {
        frameCorpus_ = &frameCorpus;
        frame_ = &frame;
        keptForms_ = corpus == &frameCorpus ? forms : nullptr;
    }

private:
    OptimizedCpuKeptCenterOfMass& center_;
    u32 wheelCount_;
    CPlugTree* wheelTrees_[CSceneVehicleCar::SimulationWheelCount] = {};
    bool sinQuarterPiKept_ = false;
    float sinQuarterPi_ = 0.0f;
    const CHmsCorpus* keptPeer_ = nullptr;
    GmVec3 keptAxis_;
    CHmsCorpusId keptId_;
    const CHmsCorpus* frameCorpus_ = nullptr;
    const OptimizedCpuCarFrame* frame_ = nullptr;
    const OptimizedCpuCarImpulseForms* keptForms_ = nullptr;
};

// Within one collision response: the car whose own contact handler a
// corpus's item calls back, so that the response calls that handler
// directly rather than through the item's callback and the mobil's virtual
// one, on steps built once for the car. Only a plain car qualifies (a
// derived one may handle contacts its own way), and only while its
// binding's callback is the one in the item's slot.
class OptimizedCpuCarContactRoute {
public:
    // Provided, so that every response initializes only the members below
    // instead of clearing the whole object, the steps' storage included.
    OptimizedCpuCarContactRoute() noexcept {}

    // The car, or null when the item's handler is anything else.
    CSceneVehicleCar* OwnHandlerCarOf(const CHmsCorpus& corpus)
    {
        const CHmsItem* item = corpus.Item();
        if (item == nullptr) {
            return nullptr;
        }
        // What a callback reaches never changes while it is installed, so
        // the answer is kept for as long as the slot holds it.
        const CHmsItem::CCallback* callback = item->CallbackGet(CHmsItem::ECallback_AbsorbContact);
        if (callback != callback_) {
            Resolve(*item, callback);
        }
        return car_;
    }

    // Built at the first contact, and again after anything but the car's
    // own handler ran: only another handler could change the car's tuning,
    // solid or corpus under the steps, or move a body.
    OptimizedCpuCarContactSteps& StepsFor(CSceneVehicleCar& car)
    {
        if (!steps_.has_value() || &steps_->car != &car) {
            steps_.emplace(car, car.GetVehicleTuning(), center_);
        }
        return *steps_;
    }
    // A body's world centre of mass, kept under the same rule as the steps.
    const GmVec3& WorldCenterOfMassOf(const CHmsDyna& dyna) { return center_.Of(dyna); }
    void OtherHandlerMayHaveRun()
    {
        steps_.reset();
        center_.Forget();
    }

private:
    void Resolve(const CHmsItem& item, const CHmsItem::CCallback* callback);

    const CHmsItem::CCallback* callback_ = nullptr;
    CSceneVehicleCar* car_ = nullptr;
    OptimizedCpuKeptCenterOfMass center_;
    std::optional<OptimizedCpuCarContactSteps> steps_;
};
