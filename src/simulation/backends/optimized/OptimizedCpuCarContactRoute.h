#pragma once

#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/car/CSceneVehicleCarContactSteps.h"

#include <optional>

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
    // solid or corpus under the steps.
    CSceneVehicleCar::ContactSteps& StepsFor(CSceneVehicleCar& car)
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
    std::optional<CSceneVehicleCar::ContactSteps> steps_;
};
