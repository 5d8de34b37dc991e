#include "simulation/backends/optimized/OptimizedCpuCarContactRoute.h"

#include <typeinfo>

void OptimizedCpuCarContactRoute::Resolve(const CHmsItem& item, const CHmsItem::CCallback* callback)
{
    callback_ = callback;
    car_ = nullptr;
    CHmsItemOwner* owner = item.SceneMobilOwner();
    if (callback == nullptr || owner == nullptr || typeid(*owner) != typeid(CSceneVehicleCar)) {
        return;
    }
    CSceneVehicleCar* car = static_cast<CSceneVehicleCar*>(owner);
    if (car->ReceivesAbsorbContactThrough(callback)) {
        car_ = car;
    }
}
