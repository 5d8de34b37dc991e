#pragma once

#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/car/CSceneVehicleCarContactSteps.h"

#include <optional>

// The car's contact steps with the peer's axis kept per peer: within a run
// of the car's own contacts neither body turns, so each peer's axis in the
// car's frame is the one its first contact computed, and asking again would
// only raise the flags that computation already raised.
struct OptimizedCpuCarContactSteps : CSceneVehicleCar::ContactSteps {
    using CSceneVehicleCar::ContactSteps::ContactSteps;

    bool PeerAxis(const CHmsPhysicalContact& contact, GmVec3& axis, CHmsCorpusId& id)
    {
        if (contact.peer == nullptr || contact.peer != keptPeer_) {
            if (!CSceneVehicleCar::ContactSteps::PeerAxis(contact, keptAxis_, keptId_)) {
                return false;
            }
            keptPeer_ = contact.peer;
        }
        axis = keptAxis_;
        id = keptId_;
        return true;
    }

private:
    const CHmsCorpus* keptPeer_ = nullptr;
    GmVec3 keptAxis_;
    CHmsCorpusId keptId_;
};

// Within one collision response: the car whose own contact handler a
// corpus's item calls back, so that the response calls that handler
// directly rather than through the item's callback and the mobil's virtual
// one, on steps built once for the car. Only a plain car qualifies (a
// derived one may handle contacts its own way), and only while its
// binding's callback is the one in the item's slot.
class OptimizedCpuCarContactRoute {
public:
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
    // solid or corpus under the steps, or turn a body.
    OptimizedCpuCarContactSteps& StepsFor(CSceneVehicleCar& car)
    {
        if (!steps_.has_value() || &steps_->car != &car) {
            steps_.emplace(car, car.GetVehicleTuning());
        }
        return *steps_;
    }
    void OtherHandlerMayHaveRun() { steps_.reset(); }

private:
    void Resolve(const CHmsItem& item, const CHmsItem::CCallback* callback);

    const CHmsItem::CCallback* callback_ = nullptr;
    CSceneVehicleCar* car_ = nullptr;
    std::optional<OptimizedCpuCarContactSteps> steps_;
};
